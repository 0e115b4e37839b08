// Performs the steps of an edit script on a data directory, from a given step on, and
// reports each on stdout: "B <n>" before step n starts and "D <n>" once the store has
// confirmed it. The lines go out with write(2), unbuffered, so that what the reader sees
// before a SIGKILL is exactly what had happened.
#include "editscript.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace {

void report(char what, int step)
{
    const QByteArray line = what + QByteArray(" ") + QByteArray::number(step) + '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + done,
                                  static_cast<size_t>(line.size() - done));
        if (n <= 0)
            std::_Exit(4);
        done += n;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const auto seed = static_cast<quint32>(std::strtoul(argv[2], nullptr, 10));
    const int edits = std::atoi(argv[3]);
    const int first = std::atoi(argv[4]);
    const EditScript script = makeEditScript(seed, edits);
    EditRunner runner(dir);
    for (int s = first; s < script.steps.size(); ++s) {
        report('B', s);
        if (!runner.run(script.steps[s])) {
            report('F', s);
            return 3;
        }
        report('D', s);
    }
    return 0;
}
