// Helper of tst_atomicsave: rewrites the task file of the folder given as its argument over
// and over, alternating two contents, and prints one line after every save, until killed.
#include "atomicsavecontent.h"
#include "taskfile.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QList<TaskRecord> contents[] = {atomicSaveContent(u"甲"_s, 2000),
                                          atomicSaveContent(u"乙"_s, 3000)};
    for (unsigned n = 0;; ++n) {
        if (!WriteTaskFile(dir, contents[n % 2]))
            return 1;
        std::printf("saved %u\n", n);
        std::fflush(stdout);
    }
}
