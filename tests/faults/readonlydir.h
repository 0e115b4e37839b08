#pragma once

#include <QString>
#include <QStringList>

// Makes a directory read-only for this process, in the strongest way the machine allows.
// Permissions do not stop root, so as root the directory is bind-mounted onto itself read-only
// inside a private mount namespace (every write fails with EROFS, and the mount disappears
// with the process, even after a crash); without that, the directory and its files are made
// immutable with chattr +i; as another user, mode bits do it.
class ReadOnlyDir
{
public:
    // Call first thing in main(), while the process has one thread: a mount namespace can
    // only be entered then.
    static void enterPrivateMounts();
    static bool hasPrivateMounts();

    explicit ReadOnlyDir(QString dir) : m_dir(std::move(dir)) {}
    ~ReadOnlyDir() { release(); }

    bool apply();
    void release();
    QString how() const { return m_how; }

private:
    QString m_dir;
    QString m_how;
    QStringList m_immutable;
};

// A full disk under a directory: a tmpfs of a few pages mounted on it in the private mount
// namespace (root only), filled up by fill() so that every further write fails with ENOSPC.
// The mount disappears with the object, or with the process.
class FullDisk
{
public:
    explicit FullDisk(QString dir);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    bool fill();

private:
    QString m_dir;
    bool m_mounted = false;
};
