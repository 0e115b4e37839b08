#include "consolepages.h"

using namespace Qt::Literals::StringLiterals;

namespace ConsolePages {

QString html(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        default:
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
                out += u'\uFFFD';
            else
                out += c;
        }
    }
    return out;
}

QString csrfField(const QByteArray& csrf)
{
    return u"<input type=\"hidden\" name=\"csrf\" value=\""_s + html(QString::fromLatin1(csrf)) +
           u"\">"_s;
}

QString notice(const QString& text, const QString& kind)
{
    if (text.isEmpty())
        return {};
    return u"<p class=\"notice "_s + kind + u"\" role=\"status\">"_s + html(text) + u"</p>"_s;
}

namespace {

struct MenuEntry
{
    const char16_t* path;
    const char16_t* label;
};

constexpr MenuEntry kMenu[] = {
    {u"/", u"概览"},           {u"/tasks", u"任务"},   {u"/holidays", u"节假日"},
    {u"/record", u"播放记录"}, {u"/actions", u"操作"},
};

} // namespace

QByteArray page(const Frame& frame, const QString& content)
{
    QString out = u"<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                  u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                  u"<title>"_s +
                  html(frame.title) +
                  u" - Mirelu多媒体定时播放系统</title>"
                  u"<link rel=\"stylesheet\" href=\"/static/console.css\">"
                  u"<script src=\"/static/console.js\" defer></script></head>"_s;
    out += u"<body data-page=\""_s + html(frame.current) + u"\">"_s;
    if (!frame.csrf.isEmpty()) {
        out += u"<header><div class=\"brand\">Mirelu 网页管理</div><nav>"_s;
        for (const MenuEntry& e : kMenu) {
            const QString path = QString::fromUtf16(e.path);
            out += u"<a href=\""_s + path + u'"' +
                   (path == frame.current ? u" aria-current=\"page\""_s : QString()) + u'>' +
                   QString::fromUtf16(e.label) + u"</a>"_s;
        }
        out += u"</nav><form method=\"post\" action=\"/logout\" class=\"logout\">"_s +
               csrfField(frame.csrf) + u"<a href=\"/account\">密码与令牌</a>"_s +
               u"<button type=\"submit\">退出登录</button></form></header>"_s;
        out += u"<meta name=\"csrf-token\" content=\""_s + html(QString::fromLatin1(frame.csrf)) +
               u"\">"_s;
    }
    out +=
        u"<main><h1>"_s + html(frame.title) + u"</h1>"_s + content + u"</main></body></html>\n"_s;
    return out.toUtf8();
}

QByteArray loginPage(const QByteArray& loginCsrf, const QString& message)
{
    QString content = u"<p class=\"product\">Mirelu多媒体定时播放系统 · 网页管理</p>"_s +
                      notice(message, u"error"_s);
    content +=
        u"<form method=\"post\" action=\"/login\" class=\"login\">"_s + csrfField(loginCsrf) +
        u"<label>密码<input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
        u"required autofocus></label><button type=\"submit\">登录</button></form>"_s;
    return page({u"登录"_s, u"/login"_s, {}}, content);
}

QString PlanLine::planText() const
{
    if (kind == u"start" || kind == u"resume")
        return time + u'\t' + kind + u'\t' + task + u'\t' + playMode + u'\t' +
               QString::number(volume);
    if (kind == u"stop")
        return time + u"\tstop\t"_s + task;
    return time + u"\tshutdown"_s;
}

QString PlanLine::kindLabel() const
{
    if (kind == u"start")
        return u"开始"_s;
    if (kind == u"resume")
        return u"继续"_s;
    if (kind == u"stop")
        return u"停止"_s;
    return u"定时关机"_s;
}

QString timelineTable(const QList<PlanLine>& lines, const QString& nowText)
{
    if (lines.isEmpty())
        return u"<p class=\"empty\">今天没有要开始或停止的任务。</p>"_s;
    QString out = u"<table class=\"timeline\"><thead><tr><th>时间</th><th>动作</th><th>任务</th>"
                  u"<th>播放方式</th><th>音量</th></tr></thead><tbody>"_s;
    bool nextMarked = false;
    for (const PlanLine& l : lines) {
        QString cls;
        if (l.time < nowText) {
            cls = u"past"_s;
        } else if (!nextMarked) {
            cls = u"next"_s;
            nextMarked = true;
        }
        out += u"<tr"_s + (cls.isEmpty() ? QString() : u" class=\""_s + cls + u'"') +
               u" data-plan=\""_s + html(l.planText()) + u"\"><td>"_s + html(l.time.mid(11)) +
               u"</td><td>"_s + l.kindLabel() + u"</td><td>"_s + html(l.task) + u"</td><td>"_s +
               html(l.playMode) + u"</td><td>"_s +
               (l.kind == u"start" || l.kind == u"resume" ? QString::number(l.volume) : QString()) +
               u"</td></tr>"_s;
    }
    out += u"</tbody></table>"_s;
    return out;
}

} // namespace ConsolePages
