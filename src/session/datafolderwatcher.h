#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Notices when another program changes the data files: another copy of the program on a
// computer that shares the folder, tavolet-cli, an editor. File notices (inotify) come at
// once where the file system gives them; a check of every file's size, time and identity
// every second catches the others, as network shares (SMB, NFS) often give no notices. A
// change is reported once the files have stayed the same for a short settling time, so that
// a program writing a file in several steps is not read half way.
class DataFolderWatcher final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;
    static constexpr int kSettleMs = 150;

    struct Options
    {
        bool fileNotices = true; // false: polling only
        int pollMs = kPollMs;
    };

    DataFolderWatcher(QString dataDir, QStringList fileNames, Options options,
                      QObject* parent = nullptr);
    DataFolderWatcher(QString dataDir, QStringList fileNames, QObject* parent = nullptr)
        : DataFolderWatcher(std::move(dataDir), std::move(fileNames), Options{}, parent)
    {}

    // Options from the environment: TAVOLET_FILE_NOTICES=0 turns the notices off.
    static Options optionsFromEnvironment();

    // What the files look like now becomes what later checks compare with: call it after
    // reading the files, so that the program's own saves, read back, are no change.
    void rebase();
    bool usesFileNotices() const { return m_notices != nullptr; }

signals:
    // Some file differs from what rebase() last saw.
    void filesChanged();

private:
    // Size, modification and change time (ns) and inode of each file; empty when missing.
    using Signature = QHash<QString, QByteArray>;
    Signature sign() const;
    void check();
    void settled();
    void watchFiles();

    QString m_dataDir;
    QStringList m_fileNames;
    QFileSystemWatcher* m_notices = nullptr;
    QTimer m_poll;
    QTimer m_settle;
    Signature m_known;
    Signature m_pending;
};
