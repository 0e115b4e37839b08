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
    explicit ShellCommands(QObject* parent = nullptr, UrlOpener opener = OpenWithDesktop);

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

private:
    void openLater(const QUrl& url);

    UrlOpener m_opener;
};
