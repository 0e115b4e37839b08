#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The console's pages as HTML, built from plain values. Every text that comes from the data
// or the request goes through html(), so that a task named "<img src=x onerror=alert(1)>"
// shows as those characters. The pages carry no script of their own (the one script file is
// static), which the Content-Security-Policy of every answer enforces.
namespace ConsolePages {

QString html(QStringView text);

struct Frame
{
    QString title;   // the page's heading
    QString current; // the path of the page in the menu
    QByteArray csrf; // empty on the login page
};

// One whole page around `content`.
QByteArray page(const Frame& frame, const QString& content);

// A hidden CSRF field for a form of the pages.
QString csrfField(const QByteArray& csrf);
// A note above the content: `kind` "ok" or "error".
QString notice(const QString& text, const QString& kind);

QByteArray loginPage(const QByteArray& loginCsrf, const QString& message);

// One line of the preview as the program's `plan` prints it, and as the pages show it.
struct PlanLine
{
    QString time; // "YYYY-MM-DD HH:MM:SS"
    QString kind; // "start", "resume", "stop", "shutdown"
    QString task;
    QString playMode;
    int volume = 0;
    QString planText() const;  // the tab-separated line
    QString kindLabel() const; // 开始, 继续, 停止, 定时关机
};
QString timelineTable(const QList<PlanLine>& lines, const QString& nowText);

} // namespace ConsolePages
