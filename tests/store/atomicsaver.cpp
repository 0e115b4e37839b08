// Helper of tst_atomicsave: rewrites the task file of the folder given as its argument over
// and over, alternating two contents, and prints one line after every save, until killed.
#include "taskfile.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

QList<TaskRecord> contentOf(const QString& prefix, int count)
{
    QList<TaskRecord> rows;
    for (int i = 0; i < count; ++i)
        rows.append({prefix + QString::number(i),
                     u"08:00:00"_s,
                     u"08:01:00"_s,
                     u"60000"_s,
                     u"周一周二周三周四周五"_s,
                     u"顺序播放"_s,
                     {}});
    return rows;
}

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QList<TaskRecord> contents[] = {contentOf(u"甲"_s, 2000), contentOf(u"乙"_s, 3000)};
    for (unsigned n = 0;; ++n) {
        if (!WriteTaskFile(dir, contents[n % 2]))
            return 1;
        std::printf("saved %u\n", n);
        std::fflush(stdout);
    }
}
