#include "datafolderwatcher.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

DataFolderWatcher::DataFolderWatcher(QString dataDir, QStringList fileNames, Options options,
                                     QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_fileNames(std::move(fileNames))
{
    if (options.fileNotices) {
        m_notices = new QFileSystemWatcher(this);
        // The folder tells of files replaced by rename (every save of the program) and of
        // files that appear; the files themselves of writes in place.
        m_notices->addPath(m_dataDir);
        connect(m_notices, &QFileSystemWatcher::directoryChanged, this, &DataFolderWatcher::check);
        connect(m_notices, &QFileSystemWatcher::fileChanged, this, &DataFolderWatcher::check);
    }
    m_poll.setInterval(std::max(50, options.pollMs));
    connect(&m_poll, &QTimer::timeout, this, &DataFolderWatcher::check);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DataFolderWatcher::settled);
    rebase();
    m_poll.start();
}

DataFolderWatcher::Options DataFolderWatcher::optionsFromEnvironment()
{
    Options options;
    options.fileNotices = qEnvironmentVariable("TAVOLET_FILE_NOTICES") != u"0";
    return options;
}

DataFolderWatcher::Signature DataFolderWatcher::sign() const
{
    Signature signature;
    for (const QString& name : m_fileNames) {
        const QByteArray path = QFile::encodeName(m_dataDir + u'/' + name);
        // Opening the file, not only asking for its status: an NFS client checks with the
        // server at every open, while a bare stat may answer from its attribute cache.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st
        {
        };
        const bool found = fd >= 0 ? ::fstat(fd, &st) == 0 : ::stat(path.constData(), &st) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!found)
            continue;
        QByteArray& sig = signature[name];
        sig = QByteArray::number(static_cast<qint64>(st.st_size)) + ' ' +
              QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + '.' +
              QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec)) + ' ' +
              QByteArray::number(static_cast<qint64>(st.st_ctim.tv_sec)) + '.' +
              QByteArray::number(static_cast<qint64>(st.st_ctim.tv_nsec)) + ' ' +
              QByteArray::number(static_cast<quint64>(st.st_ino));
    }
    return signature;
}

void DataFolderWatcher::watchFiles()
{
    if (!m_notices)
        return;
    // A file replaced by rename is a new file: its watch went with the old one.
    const QStringList watched = m_notices->files();
    for (const QString& name : m_fileNames) {
        const QString path = m_dataDir + u'/' + name;
        if (!watched.contains(path) && QFile::exists(path))
            m_notices->addPath(path);
    }
}

void DataFolderWatcher::rebase()
{
    m_settle.stop();
    m_known = sign();
    m_pending.clear();
    watchFiles();
}

void DataFolderWatcher::check()
{
    if (m_settle.isActive())
        return;
    const Signature now = sign();
    if (now == m_known)
        return;
    m_pending = now;
    m_settle.start();
}

void DataFolderWatcher::settled()
{
    const Signature now = sign();
    if (now != m_pending) {
        // Still being written: wait until it stays the same.
        m_pending = now;
        m_settle.start();
        return;
    }
    watchFiles();
    if (now == m_known)
        return;
    m_known = now;
    emit filesChanged();
}
