#include "urlopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

bool OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void OpenDocumentChecked(const QUrl& url, QObject* context, std::function<void(bool)> done)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isLocalFile()) {
        QTimer::singleShot(0, context, [url, done] { done(OpenWithDesktop(url)); });
        return;
    }
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](bool ok) {
        if (!std::exchange(*answered, true))
            done(ok);
    };
    auto* process = new QProcess(context);
    process->setProgram(opener);
    process->setArguments({QString::fromUtf8(url.toEncoded())}); // as QDesktopServices hands it
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             answer(false);
                             process->deleteLater();
                         }
                     });
    QTimer::singleShot(5000, process, [answer] { answer(true); });
    process->start();
}

QUrl TargetUrl(const QString& target)
{
    const QString trimmed = target.trimmed();
    if (QDir::isAbsolutePath(trimmed))
        return QUrl::fromLocalFile(trimmed);
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    return QUrl::fromUserInput(trimmed);
}
