#include "logcommand.h"

#include "datadir.h"
#include "playrecord.h"

#include <QDate>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int runLog(const QStringList& args)
{
    QString dataDir;
    QString day;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if ((arg == u"--data" || arg == u"--day") && i + 1 < args.size()) {
            (arg == u"--data" ? dataDir : day) = args.at(++i);
            continue;
        }
        std::fprintf(stderr, "tavolet-cli log: 不认识的参数 %s (unknown argument)\n",
                     arg.toUtf8().constData());
        return 2;
    }
    if (!day.isEmpty() &&
        (day.size() != 10 || !QDate::fromString(day, u"yyyy-MM-dd"_s).isValid())) {
        std::fprintf(stderr,
                     "tavolet-cli log: --day 后面要写日期 YYYY-MM-DD，不是 %s "
                     "(--day wants a date YYYY-MM-DD)\n",
                     day.toUtf8().constData());
        return 2;
    }
    if (dataDir.isEmpty())
        dataDir = ResolveDataDir();
    // All five files: a day can be asked for that the window's last 1,000 no longer show.
    const QList<PlayRecord::Entry> entries = PlayRecord::read(dataDir, 1 << 30, day);
    for (const PlayRecord::Entry& entry : entries)
        std::printf("%s\n", PlayRecord::lineOf(entry).toUtf8().constData());
    return 0;
}
