#include "webconsole.h"

#include "consolebackend.h"
#include "consolepages.h"
#include "consolesecrets.h"
#include "consoleviews.h"
#include "datasession.h"
#include "selfsignedcertificate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcConsole, "tavolet.console")

namespace {

constexpr int kStatusWaitMs = 25000;
constexpr int kMaxWaiting = 256;
constexpr int kMaxPendingChecks = 64;

const QByteArray kSessionCookie = "tavolet_session";
const QByteArray kLoginCookie = "tavolet_login";

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray staticFile(const QString& name, QByteArray* type)
{
    static const QStringList known = {u"console.css"_s, u"console.js"_s};
    if (!known.contains(name))
        return {};
    QFile f(u":/console/"_s + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    *type = name.endsWith(u".css") ? QByteArray("text/css; charset=utf-8")
                                   : QByteArray("text/javascript; charset=utf-8");
    return f.readAll();
}

} // namespace

// What one request is, once the server knows who sends it.
struct WebConsole::Context
{
    std::optional<ConsoleAuth::Session> session;
    QByteArray cookie;
    QString token; // the API token's name, when one was given
    QMap<QString, QString> form;
    bool https = false;
};

WebConsole::WebConsole(QString dataDir, ConsoleBackend& backend, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_backend(backend)
{
    ConsoleSecrets::init();
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, &WebConsole::reloadSettings);
    m_waitTimer.setInterval(1000);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        const qint64 now = steadyMs();
        QList<Waiting> due;
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->untilMs <= now) {
                due.append(*it);
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
        for (const Waiting& w : due)
            w.exchange->respond(ConsoleViews::json(statusJson()));
    });
    m_pool.setMaxThreadCount(2);
    // What plays has no signal of its own: looked at five times a second while a page waits.
    m_live.setInterval(200);
    connect(&m_live, &QTimer::timeout, this, [this] {
        if (m_waiting.isEmpty()) {
            m_live.stop();
            return;
        }
        const QByteArray now = liveSignature();
        if (now != m_signature)
            notifyChanged();
    });
    connect(&m_backend.session(), &DataSession::changed, this, [this] {
        ++m_dataVersion;
        notifyChanged();
    });
}

WebConsole::~WebConsole()
{
    stop();
    m_pool.waitForDone();
}

void WebConsole::start()
{
    reloadSettings();
    m_follow.start();
    m_waitTimer.start();
}

void WebConsole::stop()
{
    m_follow.stop();
    m_waitTimer.stop();
    m_waiting.clear();
    if (m_server) {
        m_server->stop();
        m_server.reset();
        emit servingChanged(false);
    }
}

void WebConsole::reloadSettings()
{
    QFile f(QDir(m_dataDir).filePath(ConsoleSettings::fileName()));
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(1024 * 1024);
    // Unchanged: nothing to do, unless the port could not be opened (it may be free now).
    if (bytes == m_settingsBytes && (m_server || !m_settings.enabled || !m_retryListen))
        return;
    m_settingsBytes = bytes;
    apply(ConsoleSettings::read(m_dataDir));
}

void WebConsole::apply(const ConsoleSettings& settings)
{
    const ConsoleSettings old = m_settings;
    m_settings = settings;
    if (old.passwordHash != settings.passwordHash)
        m_auth.endAllSessions();
    if (old.tokens != settings.tokens)
        m_auth.forgetTokens();
    const bool restart = !m_server || old.enabled != settings.enabled ||
                         old.port != settings.port || old.listen != settings.listen ||
                         old.https != settings.https;
    if (!restart)
        return;
    if (m_server) {
        m_server->stop();
        m_server.reset();
        m_waiting.clear();
        emit servingChanged(false);
    }
    m_listenError.clear();
    if (!settings.enabled)
        return;
    if (settings.passwordHash.isEmpty()) {
        m_listenError = u"没有设置密码，网页管理没有启动。"_s;
        qCWarning(lcConsole, "web console: no password set, not started");
        return;
    }
    HttpServer::Options options;
    if (!settings.listen.isEmpty()) {
        options.address = QHostAddress(settings.listen);
        if (options.address.isNull()) {
            m_listenError = u"监听地址 %1 无效。"_s.arg(settings.listen);
            return;
        }
    }
    options.port = settings.port;
    if (settings.https) {
        QString error;
        const SelfSignedCertificate cert = SelfSignedCertificate::ensure(m_dataDir, &error);
        if (cert.isNull()) {
            m_listenError = error;
            return;
        }
        options.certificatePem = cert.certificatePem;
        options.keyPem = cert.keyPem;
        m_fingerprint = cert.fingerprint;
    }
    options.uploadFolder = ConsoleViews::mediaFolder(m_dataDir);
    QPointer<WebConsole> self(this);
    auto server = std::make_unique<HttpServer>(
        options,
        [this](const HttpRequest& head, bool* upload, HttpResponse* refusal) {
            return gate(head, upload, refusal);
        },
        [self](std::shared_ptr<HttpExchange> exchange) {
            // To the event loop's thread, where the data lives.
            QMetaObject::invokeMethod(
                self.data(),
                [self, exchange] {
                    if (self)
                        self->handle(exchange);
                },
                Qt::QueuedConnection);
        });
    QString error;
    if (!server->start(&error)) {
        m_listenError = u"无法在端口 %1 上监听。"_s.arg(settings.port);
        if (!m_retryListen)
            qCWarning(lcConsole, "web console: %s; trying again every second", qPrintable(error));
        m_retryListen = true;
        return;
    }
    m_retryListen = false;
    m_server = std::move(server);
    qCInfo(lcConsole, "web console on port %u (%s)", unsigned(m_server->port()),
           settings.https ? "https" : "http");
    emit servingChanged(true);
}

// On the server's thread: may this request send a body, and which kind.
bool WebConsole::gate(const HttpRequest& head, bool* upload, HttpResponse* refusal)
{
    *upload = false;
    if (head.path != u"/upload")
        return true;
    const QByteArray cookie = head.cookies.value(kSessionCookie);
    const std::optional<ConsoleAuth::Session> s = m_auth.session(cookie);
    if (!s || !ConsoleSecrets::equal(s->csrf, head.header("x-csrf-token"))) {
        *refusal = ConsoleViews::text(403, u"上传需要登录和 CSRF 令牌。"_s);
        return false;
    }
    if (!ConsoleViews::mediaFolderUsable(m_dataDir)) {
        *refusal = ConsoleViews::text(500, u"媒体文件夹不可用。"_s);
        return false;
    }
    *upload = true;
    return true;
}

void WebConsole::notifyChanged()
{
    ++m_version;
    m_signature = liveSignature();
    answerWaiting();
}

QByteArray WebConsole::liveSignature() const
{
    const ConsoleBackend::NowPlaying now = m_backend.nowPlaying();
    QString signature = now.task + u'\x1f' + now.item + u'\x1f' + (now.manual ? u'1' : u'0') +
                        u'\x1f' + m_backend.nextActionText() + u'\x1f' +
                        m_backend.outputStatusText() + u'\x1f' +
                        (m_backend.emergencyActive() ? u'1' : u'0');
    for (const ConsoleBackend::ZoneNow& z : m_backend.zonesNowPlaying())
        signature += u'\x1e' + z.zone + u'\x1f' + z.now.task + u'\x1f' + z.now.item;
    for (const ConsoleBackend::Room& r : m_backend.rooms())
        signature += u'\x1d' + r.name + u'\x1f' + r.zone + (r.connected ? u'1' : u'0');
    return signature.toUtf8();
}

void WebConsole::answerWaiting()
{
    if (m_waiting.isEmpty())
        return;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    const HttpResponse response = ConsoleViews::json(statusJson());
    for (const Waiting& w : waiting)
        w.exchange->respond(response);
}

QByteArray WebConsole::statusJson() const
{
    return QJsonDocument(ConsoleViews::status(m_backend, m_version, m_dataVersion))
        .toJson(QJsonDocument::Compact);
}

void WebConsole::handle(const std::shared_ptr<HttpExchange>& exchange)
{
    const HttpRequest& r = exchange->request();
    Context ctx;
    ctx.https = m_settings.https;
    ctx.cookie = r.cookies.value(kSessionCookie);
    ctx.session = m_auth.session(ctx.cookie);
    if (r.method == "POST" &&
        r.header("content-type").startsWith("application/x-www-form-urlencoded"))
        ctx.form = ConsoleViews::parseForm(r.body);
    route(exchange, ctx);
}

void WebConsole::route(const std::shared_ptr<HttpExchange>& exchange, Context& ctx)
{
    const HttpRequest& r = exchange->request();
    const QString& path = r.path;
    if (r.method != "GET" && r.method != "POST" && r.method != "HEAD") {
        exchange->respond(ConsoleViews::text(405, u"不支持的请求方法。"_s));
        return;
    }
    if (path == u"/favicon.ico") {
        exchange->respond(ConsoleViews::text(404, u"没有这个文件。"_s));
        return;
    }
    if (path.startsWith(u"/static/")) {
        QByteArray type;
        const QByteArray body = staticFile(path.mid(8), &type);
        if (body.isEmpty()) {
            exchange->respond(ConsoleViews::text(404, u"没有这个文件。"_s));
            return;
        }
        HttpResponse response;
        response.contentType = type;
        response.body = body;
        exchange->respond(response);
        return;
    }
    if (path == u"/login") {
        login(exchange);
        return;
    }
    if (path.startsWith(u"/api/v1/")) {
        if (r.header("authorization").startsWith("Bearer ")) {
            apiWithToken(exchange);
            return;
        }
        if (!ctx.session) {
            exchange->respond(ConsoleViews::jsonError(401, u"需要登录或 API 令牌。"_s));
            return;
        }
        if (r.method == "POST" &&
            !ConsoleSecrets::equal(ctx.session->csrf, r.header("x-csrf-token"))) {
            exchange->respond(ConsoleViews::jsonError(403, u"缺少 CSRF 令牌。"_s));
            return;
        }
        api(exchange, ctx);
        return;
    }
    if (!ctx.session) {
        if (r.method == "GET" || r.method == "HEAD") {
            exchange->respond(ConsoleViews::redirect("/login"));
            return;
        }
        exchange->respond(ConsoleViews::text(401, u"请先登录。"_s));
        return;
    }
    if (r.method == "POST") {
        const QByteArray given = ctx.form.contains(u"csrf"_s) ? ctx.form.value(u"csrf"_s).toLatin1()
                                                              : r.header("x-csrf-token");
        if (!ConsoleSecrets::equal(ctx.session->csrf, given)) {
            exchange->respond(
                ConsoleViews::text(403, u"缺少或错误的 CSRF 令牌，请重新打开页面。"_s));
            return;
        }
        post(exchange, ctx);
        return;
    }
    page(exchange, ctx);
}

void WebConsole::login(const std::shared_ptr<HttpExchange>& exchange)
{
    const HttpRequest& r = exchange->request();
    const bool https = m_settings.https;
    // One login token per browser: a second load of the page (another tab, a redirected
    // request for an icon) keeps the token that a form already shows.
    QByteArray given = r.cookies.value(kLoginCookie);
    const bool wellFormed =
        given.size() == 32 && std::all_of(given.begin(), given.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (!wellFormed)
        given.clear();
    auto loginForm = [https, given](int status, const QString& message) {
        const QByteArray csrf = given.isEmpty() ? ConsoleSecrets::randomText(24) : given;
        HttpResponse response = ConsoleViews::html(status, ConsolePages::loginPage(csrf, message));
        response.addHeader("Set-Cookie",
                           ConsoleViews::cookie(kLoginCookie, csrf, "/login", https, 600));
        return response;
    };
    if (r.method != "POST") {
        exchange->respond(loginForm(200, {}));
        return;
    }
    if (m_auth.blocked(r.peer)) {
        HttpResponse response = loginForm(429, u"登录失败次数太多，请一分钟后再试。"_s);
        response.addHeader("Retry-After", "60");
        exchange->respond(response);
        return;
    }
    const QMap<QString, QString> form = ConsoleViews::parseForm(r.body);
    if (!ConsoleSecrets::equal(r.cookies.value(kLoginCookie), form.value(u"csrf"_s).toLatin1())) {
        exchange->respond(loginForm(403, u"登录页面已过期，请重新登录。"_s));
        return;
    }
    if (m_pool.activeThreadCount() + m_pendingChecks >= kMaxPendingChecks) {
        exchange->respond(loginForm(503, u"服务器忙，请稍后再试。"_s));
        return;
    }
    const QString hash = m_settings.passwordHash;
    const QByteArray password = form.value(u"password"_s).toUtf8();
    const QString peer = r.peer;
    ++m_pendingChecks;
    m_pool.start([this, exchange, hash, password, peer, loginForm] {
        const bool ok = ConsoleSecrets::verify(hash, password);
        QMetaObject::invokeMethod(
            this,
            [this, exchange, ok, peer, loginForm] {
                --m_pendingChecks;
                if (!ok) {
                    if (m_auth.noteFailure(peer))
                        m_backend.record(u"网页登录"_s, {},
                                         u"%1 连续 %2 次登录失败，暂停一分钟"_s.arg(peer).arg(
                                             ConsoleAuth::kMaxFailures));
                    exchange->respond(loginForm(401, u"密码不正确。"_s));
                    return;
                }
                QByteArray csrf;
                const QByteArray cookie = m_auth.createSession(&csrf);
                HttpResponse response = ConsoleViews::redirect("/");
                response.addHeader("Set-Cookie", ConsoleViews::cookie(
                                                     kSessionCookie, cookie, "/", m_settings.https,
                                                     ConsoleAuth::kSessionMs / 1000));
                response.addHeader("Set-Cookie", ConsoleViews::cookie(kLoginCookie, {}, "/login",
                                                                      m_settings.https, 0));
                exchange->respond(response);
            },
            Qt::QueuedConnection);
    });
}

void WebConsole::apiWithToken(const std::shared_ptr<HttpExchange>& exchange)
{
    const HttpRequest& r = exchange->request();
    const QByteArray text = r.header("authorization").mid(7).trimmed();
    if (m_auth.blocked(r.peer)) {
        HttpResponse response = ConsoleViews::jsonError(429, u"失败次数太多，请一分钟后再试。"_s);
        response.addHeader("Retry-After", "60");
        exchange->respond(response);
        return;
    }
    auto run = [this, exchange](const QString& name) {
        Context ctx;
        ctx.token = name;
        api(exchange, ctx);
    };
    if (const std::optional<QString> known = m_auth.knownToken(text)) {
        run(*known);
        return;
    }
    const QByteArray id = tokenId(text);
    const ConsoleSettings::Token* entry = nullptr;
    for (const ConsoleSettings::Token& t : m_settings.tokens)
        if (!id.isEmpty() && t.id == id)
            entry = &t;
    if (!entry || m_pendingChecks >= kMaxPendingChecks) {
        if (entry) {
            exchange->respond(ConsoleViews::jsonError(503, u"服务器忙。"_s));
            return;
        }
        if (m_auth.noteFailure(r.peer))
            m_backend.record(u"网页登录"_s, {},
                             u"%1 连续 %2 次使用无效令牌，暂停一分钟"_s.arg(r.peer).arg(
                                 ConsoleAuth::kMaxFailures));
        exchange->respond(ConsoleViews::jsonError(401, u"API 令牌无效。"_s));
        return;
    }
    const QString hash = entry->hash;
    const QString name = entry->name;
    const QString peer = r.peer;
    ++m_pendingChecks;
    m_pool.start([this, exchange, hash, text, name, peer, run] {
        const bool ok = ConsoleSecrets::verify(hash, text);
        QMetaObject::invokeMethod(
            this,
            [this, exchange, ok, text, name, peer, run] {
                --m_pendingChecks;
                if (!ok) {
                    if (m_auth.noteFailure(peer))
                        m_backend.record(u"网页登录"_s, {},
                                         u"%1 连续 %2 次使用无效令牌，暂停一分钟"_s.arg(peer).arg(
                                             ConsoleAuth::kMaxFailures));
                    exchange->respond(ConsoleViews::jsonError(401, u"API 令牌无效。"_s));
                    return;
                }
                // A token removed while it was checked no longer counts.
                if (!m_settings.token(name)) {
                    exchange->respond(ConsoleViews::jsonError(401, u"API 令牌无效。"_s));
                    return;
                }
                m_auth.rememberToken(text, name);
                run(name);
            },
            Qt::QueuedConnection);
    });
}

void WebConsole::api(const std::shared_ptr<HttpExchange>& exchange, Context& ctx)
{
    const HttpRequest& r = exchange->request();
    const QString what = r.path.mid(8);
    if (r.method == "GET" && what == u"status") {
        const QString wait = r.query.value(u"wait"_s);
        if (!wait.isEmpty() && wait.toULongLong() == m_version && m_waiting.size() < kMaxWaiting) {
            if (m_waiting.isEmpty())
                m_signature = liveSignature();
            m_waiting.append({exchange, steadyMs() + kStatusWaitMs});
            if (!m_live.isActive())
                m_live.start();
            return;
        }
        exchange->respond(ConsoleViews::json(statusJson()));
        return;
    }
    if (r.method == "GET") {
        exchange->respond(ConsoleViews::apiGet(m_backend, what, r.query));
        return;
    }
    if (r.method == "POST") {
        QJsonObject args;
        if (r.header("content-type").startsWith("application/json"))
            args = QJsonDocument::fromJson(r.body).object();
        else
            for (auto it = ctx.form.cbegin(); it != ctx.form.cend(); ++it)
                args.insert(it.key(), it.value());
        exchange->respond(ConsoleViews::apiPost(m_backend, what, args));
        return;
    }
    exchange->respond(ConsoleViews::jsonError(405, u"不支持的请求方法。"_s));
}

void WebConsole::page(const std::shared_ptr<HttpExchange>& exchange, Context& ctx)
{
    const HttpRequest& r = exchange->request();
    ConsoleViews::PageContext pc{m_dataDir,
                                 m_backend,
                                 ctx.session->csrf,
                                 r.query,
                                 m_flash.take(ConsoleSecrets::digest(ctx.cookie)),
                                 {},
                                 {},
                                 {}};
    pc.fingerprint = m_settings.https ? m_fingerprint : QString();
    pc.tokens = m_settings.tokens;
    pc.pendingImport = m_imports.value(ConsoleSecrets::digest(ctx.cookie));
    exchange->respond(ConsoleViews::renderPage(r.path, pc));
}

void WebConsole::post(const std::shared_ptr<HttpExchange>& exchange, Context& ctx)
{
    const HttpRequest& r = exchange->request();
    const QByteArray key = ConsoleSecrets::digest(ctx.cookie);
    if (r.path == u"/logout") {
        m_auth.endSession(ctx.cookie);
        m_flash.remove(key);
        m_imports.remove(key);
        HttpResponse response = ConsoleViews::redirect("/login");
        response.headers.append(
            {"Set-Cookie", ConsoleViews::cookie(kSessionCookie, {}, "/", m_settings.https, 0)});
        exchange->respond(response);
        return;
    }
    if (r.path == u"/upload") {
        const ConsoleViews::UploadResult u =
            ConsoleViews::storeUpload(m_dataDir, r.uploadPath, r.query.value(u"name"_s));
        QJsonObject o;
        o.insert(u"ok"_s, u.ok);
        o.insert(u"message"_s, u.message);
        o.insert(u"file"_s, u.fileName);
        HttpResponse response = ConsoleViews::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
        response.status = u.ok ? 200 : 415;
        exchange->respond(response);
        return;
    }
    if (r.path == u"/holidays/import") {
        // The calendar file itself is the body; the preview waits for 确定导入.
        ConsoleViews::PendingImport pending =
            ConsoleViews::previewImport(m_backend, r.query.value(u"name"_s), r.body);
        m_imports.insert(key, pending);
        exchange->respond(ConsoleViews::redirect("/holidays/import"));
        return;
    }
    if (r.path == u"/account/password") {
        changePassword(exchange, ctx);
        return;
    }
    ConsoleViews::PostOutcome outcome;
    if (r.path.startsWith(u"/account/token/")) {
        outcome = tokenEdit(r.path.mid(15), ctx.form);
    } else {
        ConsoleViews::PostContext pc{m_dataDir, m_backend, ctx.session->csrf, ctx.form,
                                     m_imports.take(key)};
        outcome = ConsoleViews::handlePost(r.path, pc);
        if (pc.pendingImport.active)
            m_imports.insert(key, pc.pendingImport);
    }
    if (outcome.changed)
        notifyChanged();
    if (!outcome.flash.isEmpty())
        m_flash.insert(key, {outcome.flash, outcome.flashKind});
    if (!outcome.redirect.isEmpty()) {
        exchange->respond(ConsoleViews::redirect(outcome.redirect));
        return;
    }
    exchange->respond(outcome.response);
}

ConsoleViews::PostOutcome WebConsole::tokenEdit(const QString& what,
                                                const QMap<QString, QString>& form)
{
    ConsoleViews::PostOutcome outcome;
    outcome.redirect = "/account";
    const QString name = form.value(u"name"_s).trimmed();
    ConsoleSettings s = ConsoleSettings::read(m_dataDir);
    if (what == u"add") {
        if (!isValidTokenName(name)) {
            outcome.flash = u"令牌名称只能由 1 到 64 个字母、数字、“-”“_”“.”组成。"_s;
            outcome.flashKind = u"error"_s;
            return outcome;
        }
        if (s.token(name)) {
            outcome.flash = u"已有名为“%1”的令牌。"_s.arg(name);
            outcome.flashKind = u"error"_s;
            return outcome;
        }
        const NewToken t = makeToken(name);
        s.tokens.append(t.entry);
        if (!s.write(m_dataDir)) {
            outcome.flash = u"无法保存网页管理的设置。"_s;
            outcome.flashKind = u"error"_s;
            return outcome;
        }
        outcome.flash =
            u"令牌“%1”已生成，只显示这一次：%2"_s.arg(name, QString::fromLatin1(t.text));
        outcome.flashKind = u"ok"_s;
    } else if (what == u"remove") {
        if (!s.token(name)) {
            outcome.flash = u"没有名为“%1”的令牌。"_s.arg(name);
            outcome.flashKind = u"error"_s;
            return outcome;
        }
        s.tokens.removeIf([&name](const ConsoleSettings::Token& t) { return t.name == name; });
        if (!s.write(m_dataDir)) {
            outcome.flash = u"无法保存网页管理的设置。"_s;
            outcome.flashKind = u"error"_s;
            return outcome;
        }
        outcome.flash = u"令牌“%1”已作废。"_s.arg(name);
        outcome.flashKind = u"ok"_s;
    }
    reloadSettings();
    return outcome;
}

void WebConsole::changePassword(const std::shared_ptr<HttpExchange>& exchange, Context& ctx)
{
    const QByteArray key = ConsoleSecrets::digest(ctx.cookie);
    const QString current = ctx.form.value(u"current"_s);
    const QString next = ctx.form.value(u"new"_s);
    const QString again = ctx.form.value(u"again"_s);
    auto refuse = [this, exchange, key](const QString& message) {
        m_flash.insert(key, {message, u"error"_s});
        exchange->respond(ConsoleViews::redirect("/account"));
    };
    if (next != again) {
        refuse(u"两次输入的新密码不一样。"_s);
        return;
    }
    if (const QString problem = passwordProblem(next); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    if (m_pendingChecks >= kMaxPendingChecks) {
        refuse(u"服务器忙，请稍后再试。"_s);
        return;
    }
    const QString hash = m_settings.passwordHash;
    const QString peer = exchange->request().peer;
    ++m_pendingChecks;
    m_pool.start([this, exchange, hash, current, next, peer, refuse] {
        const bool ok = ConsoleSecrets::verify(hash, current.toUtf8());
        const QString newHash = ok ? ConsoleSecrets::hash(next.toUtf8()) : QString();
        QMetaObject::invokeMethod(
            this,
            [this, exchange, ok, newHash, peer, refuse] {
                --m_pendingChecks;
                if (!ok) {
                    m_auth.noteFailure(peer);
                    refuse(u"当前密码不正确。"_s);
                    return;
                }
                ConsoleSettings s = ConsoleSettings::read(m_dataDir);
                s.passwordHash = newHash;
                if (newHash.isEmpty() || !s.write(m_dataDir)) {
                    refuse(u"无法保存网页管理的设置。"_s);
                    return;
                }
                reloadSettings(); // ends every session
                m_flash.clear();
                m_imports.clear();
                HttpResponse response = ConsoleViews::redirect("/login");
                response.addHeader("Set-Cookie", ConsoleViews::cookie(kSessionCookie, {}, "/",
                                                                      m_settings.https, 0));
                exchange->respond(response);
            },
            Qt::QueuedConnection);
    });
}
