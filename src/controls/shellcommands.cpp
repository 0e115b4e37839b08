#include "shellcommands.h"

#include "productinfo.h"
#include "resourcelookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

ShellCommands::ShellCommands(QObject* parent, UrlOpener opener)
    : QObject(parent), m_opener(std::move(opener))
{}

void ShellCommands::OpenHelp()
{
    const QUrl url = helpUrl(QCoreApplication::applicationDirPath());
    if (m_opener)
        openLater(url);
    else
        OpenDocumentChecked(url, this, [this, url](bool ok) {
            emit opened(url, ok);
            if (!ok)
                emit helpNotOpened(url.toLocalFile());
        });
}

void ShellCommands::SendMail()
{
    openLater(mailUrl());
}

void ShellCommands::OpenHomepage()
{
    openLater(homepageUrl());
}

void ShellCommands::OpenDownload()
{
    openLater(downloadUrl());
}

QUrl ShellCommands::helpUrl(const QString& programDir)
{
    const QString name = u"Help.html"_s;
    QString path = FindResourceIn(programDir, name);
    if (path.isEmpty() || path.startsWith(u':'))
        path = QDir(programDir).absoluteFilePath(name);
    return QUrl::fromLocalFile(path);
}

QUrl ShellCommands::mailUrl()
{
    const QByteArray encoded =
        "mailto:" + QUrl::toPercentEncoding(ProductInfo::supportMail(), "@") +
        "?Subject=" + QUrl::toPercentEncoding(ProductInfo::mailSubject()) +
        "&Body=" + QUrl::toPercentEncoding(ProductInfo::mailBody());
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl ShellCommands::homepageUrl()
{
    return TargetUrl(ProductInfo::homepageUrl());
}

QUrl ShellCommands::downloadUrl()
{
    return TargetUrl(ProductInfo::downloadUrl());
}

void ShellCommands::openLater(const QUrl& url)
{
    QTimer::singleShot(0, this, [this, url] {
        const bool ok = m_opener ? m_opener(url) : OpenWithDesktop(url);
        emit opened(url, ok);
    });
}
