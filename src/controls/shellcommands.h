#pragma once

#include "urlopener.h"

#include <QObject>

// The commands that hand the help document, a new mail or the maker's pages to the desktop:
// help (1063, 1119), mail (1068), homepage (1020) and the video edition's download (1078).
// Each returns at once; the desktop is asked from the event loop and its answer is not shown.
class ShellCommands : public QObject
{
    Q_OBJECT

public:
    // Without an opener, the desktop's: the help document through OpenDocumentChecked, so that
    // a desktop with no program for it is reported.
    explicit ShellCommands(QObject* parent = nullptr, UrlOpener opener = {});

    void OpenHelp();
    void SendMail();
    void OpenHomepage();
    void OpenDownload();

    // "Help.html" of the program's resources: beside the executable, else the installed copy.
    // When neither exists, the path beside the executable (the desktop then reports it).
    static QUrl helpUrl(const QString& programDir);
    static QUrl mailUrl();
    static QUrl homepageUrl();
    static QUrl downloadUrl();

signals:
    // After the desktop has been asked, with its answer (for diagnostics and tests).
    void opened(const QUrl& url, bool success);
    // The desktop has no program that opens the help document at `path`.
    void helpNotOpened(const QString& path);

private:
    void openLater(const QUrl& url);

    UrlOpener m_opener;
};
