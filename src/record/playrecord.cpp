#include "playrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcRecord, "tavolet.record", QtInfoMsg)

namespace {

// A field never holds the separators of the line.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

QString rotatedPath(const QString& path, int n)
{
    return n == 0 ? path : path + u'.' + QString::number(n);
}

} // namespace

PlayRecord::PlayRecord(QString dataDir, NowMs nowMs)
    : m_dataDir(std::move(dataDir)), m_nowMs(std::move(nowMs)),
      m_host(field(QSysInfo::machineHostName()))
{}

QString PlayRecord::path() const
{
    return m_dataDir.isEmpty() ? QString() : m_dataDir + u'/' + fileName();
}

QString PlayRecord::lineOf(const Entry& entry)
{
    return QStringList{field(entry.time), field(entry.kind), field(entry.task), field(entry.detail),
                       field(entry.host)}
        .join(u'\t');
}

bool PlayRecord::parseLine(const QString& line, Entry* entry)
{
    const QStringList parts = line.split(u'\t');
    if (parts.size() < 4 || parts.size() > 5 || parts.at(0).size() != 19 ||
        !QDateTime::fromString(parts.at(0), u"yyyy-MM-dd HH:mm:ss"_s).isValid())
        return false;
    *entry = Entry{parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.value(4)};
    return true;
}

qint64 PlayRecord::nowMs() const
{
    return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void PlayRecord::add(const QString& kind, const QString& task, const QString& detail, qint64 atMs)
{
    if (atMs < 0)
        atMs = nowMs();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(atMs);
    const Entry entry{at.toString(u"yyyy-MM-dd HH:mm:ss"_s), kind, task, detail, m_host};
    qCInfo(lcRecord, "%s task=\"%s\" %s", qPrintable(entry.kind), qPrintable(field(task)),
           qPrintable(field(detail)));
    if (m_dataDir.isEmpty())
        return;
    rotate();
    const QByteArray line = lineOf(entry).toUtf8() + '\n';
    // One write of the whole line with O_APPEND: the line lands at the end whole, also with
    // another program appending to the same file, and it is in the file once write returns.
    const QByteArray name = QFile::encodeName(path());
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), line.size());
    ::close(fd);
}

void PlayRecord::rotate()
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path()).constData(), &st) != 0 || st.st_size < kRotateBytes)
        return;
    QFile::remove(rotatedPath(path(), kFiles - 1));
    for (int n = kFiles - 2; n >= 0; --n)
        QFile::rename(rotatedPath(path(), n), rotatedPath(path(), n + 1));
}

QList<PlayRecord::Entry> PlayRecord::read(const QString& dataDir, int limit, const QString& day)
{
    QList<Entry> out;
    const QString path = dataDir + u'/' + fileName();
    for (int n = 0; n < kFiles && out.size() < limit; ++n) {
        QFile file(rotatedPath(path, n));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A record file holds about 1 MB; a larger one is read up to its last 4 MB.
        if (file.size() > 4 * kRotateBytes)
            file.seek(file.size() - 4 * kRotateBytes);
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0 && out.size() < limit; --i) {
            Entry entry;
            if (!parseLine(QString::fromUtf8(lines.at(i)), &entry))
                continue;
            if (day.isEmpty() || entry.day() == day)
                out.append(entry);
        }
    }
    return out;
}
