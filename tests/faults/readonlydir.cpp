#include "readonlydir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

bool s_privateMounts = false;

bool writable(const QString& dir)
{
    QFile probe(dir + u"/.probe"_s);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

void ReadOnlyDir::enterPrivateMounts()
{
    s_privateMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool ReadOnlyDir::hasPrivateMounts()
{
    return s_privateMounts;
}

bool ReadOnlyDir::apply()
{
    const QByteArray path = QFile::encodeName(m_dir);
    if (s_privateMounts &&
        ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0) {
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) == 0 &&
            !writable(m_dir)) {
            m_how = u"read-only bind mount"_s;
            return true;
        }
        ::umount2(path.constData(), MNT_DETACH);
    }
    if (::geteuid() == 0) {
        QStringList paths{m_dir};
        for (const QString& name : QDir(m_dir).entryList(QDir::Files | QDir::Hidden))
            paths << m_dir + u'/' + name;
        if (QProcess::execute(u"chattr"_s, QStringList{u"+i"_s} + paths) == 0) {
            m_immutable = paths;
            if (!writable(m_dir)) {
                m_how = u"chattr +i"_s;
                return true;
            }
        }
        release();
        return false;
    }
    QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::ExeOwner);
    m_how = u"mode 0500"_s;
    return !writable(m_dir);
}

void ReadOnlyDir::release()
{
    if (m_how == u"read-only bind mount")
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    if (!m_immutable.isEmpty())
        QProcess::execute(u"chattr"_s, QStringList{u"-i"_s} + m_immutable);
    m_immutable.clear();
    if (m_how == u"mode 0500")
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_how.clear();
}

FullDisk::FullDisk(QString dir) : m_dir(std::move(dir))
{
    m_mounted =
        s_privateMounts && ::mount("tavolet-full", QFile::encodeName(m_dir).constData(), "tmpfs",
                                   MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

bool FullDisk::fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(m_dir + u"/.filler"_s).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.constData(), static_cast<size_t>(size)) == size) {
        }
    }
    ::close(fd);
    // A new file can still be created (tmpfs has inodes to spare), but holds no byte.
    QFile probe(m_dir + u"/.probe"_s);
    const bool full =
        probe.open(QIODevice::WriteOnly) && (probe.write("x", 1) != 1 || !probe.flush());
    probe.remove();
    return full;
}
