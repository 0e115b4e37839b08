#include "datafolderwatcher.h"

#include "qttimerfacility.h"
#include "zones.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's own files beside the "*.ini" ones: the zones and which task plays where.
bool watchedName(const char* name, size_t length)
{
    if (length >= 4 && std::strcmp(name + length - 4, ".ini") == 0)
        return true;
    const QByteArray bytes(name, static_cast<qsizetype>(length));
    return bytes == ZoneSet::fileName().toUtf8() ||
           bytes == ZoneSet::assignmentsFileName().toUtf8();
}

} // namespace

DataFolderWatcher::DataFolderWatcher(QString dataDir, Picture baseline, Options options,
                                     QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_timers(options.timers),
      m_pollMs(std::max(50, options.pollMs)), m_known(std::move(baseline))
{
    if (!m_timers)
        m_timers = (m_ownTimers = std::make_unique<QtTimerFacility>()).get();
    m_timers->setHandler([this](unsigned id) { onTimer(id); });
    if (options.fileNotices) {
        m_notices = new QFileSystemWatcher(this);
        // The folder tells of files replaced by rename (every save of the program) and of
        // files that appear; the files themselves of writes in place.
        m_notices->addPath(m_dataDir);
        connect(m_notices, &QFileSystemWatcher::directoryChanged, this, &DataFolderWatcher::check);
        connect(m_notices, &QFileSystemWatcher::fileChanged, this, &DataFolderWatcher::check);
    }
    watchFiles();
    m_timers->arm(Poll, m_pollMs);
    // What changed between the baseline and now is not left for the first poll.
    check();
}

DataFolderWatcher::~DataFolderWatcher()
{
    m_timers->kill(Poll);
    m_timers->kill(Settle);
    m_timers->setHandler({});
}

DataFolderWatcher::Options DataFolderWatcher::optionsFromEnvironment()
{
    Options options;
    options.fileNotices = qEnvironmentVariable("TAVOLET_FILE_NOTICES") != u"0";
    return options;
}

DataFolderWatcher::Picture DataFolderWatcher::takePicture(const QString& dataDir)
{
    Picture picture;
    const QByteArray folder = QFile::encodeName(dataDir);
    // The folder is read once a second: readdir and the file's own descriptor, no more.
    DIR* entries = ::opendir(folder.constData());
    if (!entries)
        return picture;
    const int dirFd = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const size_t length = std::strlen(entry->d_name);
        if (!watchedName(entry->d_name, length))
            continue;
        // Opening the file, not only asking for its status: an NFS client checks with the
        // server at every open, while a bare stat may answer from its attribute cache.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st
        {
        };
        const bool found =
            fd >= 0 ? ::fstat(fd, &st) == 0 : ::fstatat(dirFd, entry->d_name, &st, 0) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!found || !S_ISREG(st.st_mode))
            continue;
        const auto ns = [](const timespec& t) {
            return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        picture.insert(QFile::decodeName(QByteArray(entry->d_name, static_cast<qsizetype>(length))),
                       {static_cast<qint64>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                        static_cast<quint64>(st.st_ino)});
    }
    ::closedir(entries);
    return picture;
}

void DataFolderWatcher::watchFiles()
{
    if (!m_notices)
        return;
    // A file replaced by rename is a new file: its watch went with the old one.
    const QStringList watched = m_notices->files();
    const QStringList names =
        QDir(m_dataDir).entryList({u"*.ini"_s, ZoneSet::fileName(), ZoneSet::assignmentsFileName()},
                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = m_dataDir + u'/' + name;
        if (!watched.contains(path))
            m_notices->addPath(path);
    }
}

void DataFolderWatcher::onTimer(unsigned id)
{
    if (id == Poll) {
        check();
    } else if (id == Settle) {
        m_timers->kill(Settle);
        settled();
    }
}

void DataFolderWatcher::check()
{
    if (m_timers->isArmed(Settle))
        return;
    const Picture now = takePicture(m_dataDir);
    if (now == m_known)
        return;
    m_pending = now;
    m_timers->arm(Settle, kSettleMs);
}

void DataFolderWatcher::settled()
{
    const Picture now = takePicture(m_dataDir);
    if (now != m_pending) {
        // Still being written: wait until it stays the same.
        m_pending = now;
        m_timers->arm(Settle, kSettleMs);
        return;
    }
    watchFiles();
    if (now == m_known)
        return;
    m_known = now;
    emit filesChanged();
}
