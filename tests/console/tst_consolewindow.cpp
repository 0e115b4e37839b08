#include "commandids.h"
#include "consolesecrets.h"
#include "consolesettings.h"
#include "controlid.h"
#include "fakeprompts.h"
#include "listctrlcl.h"
#include "mainframe.h"
#include "playbackfakes.h"
#include "reportlistmodel.h"
#include "simulatedtime.h"
#include "taskdialogbase.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kPassword = "Kl4ssen-Glocke";

TaskRecord task(const QString& name, const QString& start, const QString& end)
{
    return {name, start, end, u"50000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

const QList<TaskRecord> kMorning{task(u"升旗"_s, u"07:50:00"_s, u"07:55:00"_s),
                                 task(u"课间操"_s, u"09:30:00"_s, u"09:50:00"_s)};

struct Answer
{
    int status = 0; // 0: no answer within the bound
    QByteArray body;
    QByteArray location;
    QString text() const { return QString::fromUtf8(body); }
};

QString unescaped(QString s)
{
    return s.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&#39;"_s, u"'"_s)
        .replace(u"&amp;"_s, u"&"_s);
}

// A plain HTTP client of the console on this thread's event loop (the console answers on the
// same loop): its cookies, the page's CSRF token, no redirect followed by itself.
class WebClient
{
public:
    explicit WebClient(quint16 port) : m_base(u"http://127.0.0.1:%1"_s.arg(port))
    {
        m_nam.setProxy(QNetworkProxy::NoProxy);
        m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    QNetworkReply* send(const QByteArray& method, const QString& path,
                        const QMap<QString, QString>& form = {})
    {
        QNetworkRequest request(QUrl(m_base + path));
        if (method == "GET")
            return m_nam.get(request);
        QUrlQuery body;
        for (auto it = form.cbegin(); it != form.cend(); ++it)
            body.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        return m_nam.post(request, body.query(QUrl::FullyEncoded).toUtf8());
    }

    static Answer finish(QNetworkReply* reply, int boundMs = 15000)
    {
        Answer a;
        if (!reply->isFinished()) {
            QSignalSpy done(reply, &QNetworkReply::finished);
            if (!done.wait(boundMs)) {
                reply->abort();
                reply->deleteLater();
                return a;
            }
        }
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.location = reply->rawHeader("Location");
        reply->deleteLater();
        return a;
    }

    Answer get(const QString& path) { return finish(send("GET", path)); }

    // The page the browser shows after a form's POST: the redirect followed.
    Answer submit(const QString& path, QMap<QString, QString> form)
    {
        form.insert(u"csrf"_s, m_csrf);
        Answer a = finish(send("POST", path, form));
        if (a.status == 303)
            a = get(QString::fromUtf8(a.location));
        a.body = unescaped(a.text()).toUtf8();
        return a;
    }

    bool login()
    {
        const Answer page = get(u"/login"_s);
        const auto m = QRegularExpression(u"name=\"csrf\" value=\"([^\"]+)\""_s).match(page.text());
        if (!m.hasMatch())
            return false;
        QMap<QString, QString> form{{u"csrf"_s, m.captured(1)},
                                    {u"password"_s, QString::fromUtf8(kPassword)}};
        if (finish(send("POST", u"/login"_s, form)).status != 303)
            return false;
        const auto token = QRegularExpression(u"name=\"csrf-token\" content=\"([^\"]+)\""_s)
                               .match(get(u"/"_s).text());
        m_csrf = token.captured(1);
        return !m_csrf.isEmpty();
    }

    // The modify form's hidden fields for the task in row `pos` of the web's list, as a
    // browser holds them from the moment the page is opened.
    QMap<QString, QString> editForm(int pos)
    {
        QMap<QString, QString> form;
        const QString page = get(u"/tasks/edit?pos=%1"_s.arg(pos)).text();
        const QRegularExpression hidden(u"name=\"(pos|shown\\d)\" value=\"([^\"]*)\""_s);
        for (auto it = hidden.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            form.insert(m.captured(1), unescaped(m.captured(2)));
        }
        return form;
    }

    // The tasks as the API gives them: "name start end volume" each.
    QStringList apiTasks()
    {
        QStringList rows;
        const Answer a = get(u"/api/v1/tasks"_s);
        for (const QJsonValue v : QJsonDocument::fromJson(a.body).array()) {
            const QJsonObject o = v.toObject();
            rows.append(QStringList{o.value(u"name"_s).toString(), o.value(u"start"_s).toString(),
                                    o.value(u"end"_s).toString(), o.value(u"volume"_s).toString()}
                            .join(u' '));
        }
        return rows;
    }

    QString statusVersion()
    {
        return QJsonDocument::fromJson(get(u"/api/v1/status"_s).body)
            .object()
            .value(u"version"_s)
            .toString();
    }

private:
    QString m_base;
    QNetworkAccessManager m_nam;
    QString m_csrf;
};

QMap<QString, QString> taskForm(const QString& name, const QString& start, const QString& end,
                                const QString& volume = u"50000"_s)
{
    return {{u"name"_s, name}, {u"playdate"_s, u"everyday"_s}, {u"start"_s, start},
            {u"end"_s, end},   {u"volume"_s, volume},          {u"mode"_s, u"顺序播放"_s}};
}

// Typed as a keyboard and an input method type.
void typeInto(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(ch));
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}

template <typename T> T* control(const QWidget* dialog, int id)
{
    return ControlId::find<T>(dialog, id);
}

// Runs `act` on the window's modal dialog once it is up; the dialog's own event loop serves
// the console meanwhile, as it does in the program.
void whenDialogShown(std::function<void(QWidget*)> act, bool* ran)
{
    QTimer::singleShot(0, qApp, [act, ran] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()); }, 10000))
            return;
        act(modal);
        *ran = true;
    });
}

void clickOk(QWidget* dialog)
{
    auto* ok = control<QPushButton>(dialog, ControlId::Ok);
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(8, ok->height() / 2));
}

} // namespace

// The real window under Xvfb and the web console served by that window's engine, on one data
// folder: an edit on either side shows on the other at once, and two edits made at the same
// moment (one in a dialog that is open, one from the web) both stay or the later one is
// refused, never written over the other.
class TestConsoleWindow final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY(ConsoleSecrets::init());
        m_passwordHash = ConsoleSecrets::hash(kPassword);
    }
    void init();
    void cleanup();

    void webEditsShowInTheWindow();
    void windowEditsShowOnTheWeb();
    void webAddWhileTheWindowAddsBothStay();
    void webAndWindowModifyingTwoTasksBothStay();
    void aLaterEditOfTheSameTaskIsRefused_data();
    void aLaterEditOfTheSameTaskIsRefused();

private:
    // The window's list as it shows it: "name start end volume" a row.
    QStringList windowRows() const
    {
        ReportListModel* model = m_frame->view()->taskList()->list()->items();
        QStringList rows;
        for (int r = 0; r < model->itemCount(); ++r)
            rows.append(QStringList{model->itemText(r, 0), model->itemText(r, 1),
                                    model->itemText(r, 2), model->itemText(r, 3)}
                            .join(u' '));
        return rows;
    }
    QStringList fileRows() const
    {
        QStringList rows;
        for (const TaskRecord& t : ReadTaskFile(m_dir->path()))
            rows.append(QStringList{t.Name, t.Time, t.Duration, t.Type}.join(u' '));
        return rows;
    }
    void clickRow(int row)
    {
        CListCtrlCl* list = m_frame->view()->taskList()->list();
        const QRect cell = list->visualRect(list->items()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void command(int id)
    {
        QPushButton* button = m_frame->view()->taskList()->button(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    QString m_passwordHash;
    std::unique_ptr<QTemporaryDir> m_dir;
    SimulatedClock m_clock{QDateTime(QDate(2026, 12, 24), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<ManualTimerFacility> m_timers;
    std::unique_ptr<ScriptedPlayer> m_player;
    FakePrompts m_prompts;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<WebClient> m_web;
};

void TestConsoleWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(WriteTaskFile(m_dir->path(), kMorning));
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    ConsoleSettings settings;
    settings.enabled = true;
    settings.https = false;
    settings.listen = u"127.0.0.1"_s;
    settings.port = port;
    settings.passwordHash = m_passwordHash;
    QVERIFY(settings.write(m_dir->path()));

    m_timers = std::make_unique<ManualTimerFacility>(m_clock);
    m_player = std::make_unique<ScriptedPlayer>(m_clock);
    m_prompts = FakePrompts();
    ViewEnvironment environment;
    environment.dataDir = m_dir->path();
    environment.clock = &m_clock;
    environment.timers = m_timers.get();
    environment.prompts = &m_prompts;
    environment.player = m_player.get();
    environment.face = u"窗口"_s;
    environment.followFolder = true;
    m_frame = std::make_unique<CMainFrame>();
    auto* view = new CTavoletView(environment, m_frame.get());
    m_frame->setView(view);
    view->OnInitialUpdate();
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QCOMPARE(windowRows(),
             (QStringList{u"升旗 07:50:00 07:55:00 50000"_s, u"课间操 09:30:00 09:50:00 50000"_s}));
    m_web = std::make_unique<WebClient>(port);
    QVERIFY2(m_web->login(), "logged in to the console the window serves");
}

void TestConsoleWindow::cleanup()
{
    m_web.reset();
    m_frame.reset();
    m_dir.reset();
}

void TestConsoleWindow::webEditsShowInTheWindow()
{
    // The web's answer comes after the session holds the edit: the window shows it by then,
    // well within the two seconds.
    Answer a =
        m_web->submit(u"/tasks/add"_s, taskForm(u"午间广播"_s, u"12:00:00"_s, u"12:20:00"_s));
    QVERIFY2(a.text().contains(u"已添加任务“午间广播”"_s), qPrintable(a.text()));
    QVERIFY(windowRows().contains(u"午间广播 12:00:00 12:20:00 50000"_s));

    QMap<QString, QString> form = m_web->editForm(2);
    QCOMPARE(form.value(u"shown0"_s), u"午间广播"_s);
    form.insert(taskForm(u"午间广播"_s, u"12:05:00"_s, u"12:25:00"_s, u"30000"_s));
    a = m_web->submit(u"/tasks/modify"_s, form);
    QVERIFY2(a.text().contains(u"已保存任务“午间广播”"_s), qPrintable(a.text()));
    QVERIFY(windowRows().contains(u"午间广播 12:05:00 12:25:00 30000"_s));
    QVERIFY(!windowRows().contains(u"午间广播 12:00:00 12:20:00 50000"_s));

    form = m_web->editForm(0);
    QCOMPARE(form.value(u"shown0"_s), u"升旗"_s);
    a = m_web->submit(u"/tasks/delete"_s, form);
    QVERIFY2(a.text().contains(u"已删除任务“升旗”"_s), qPrintable(a.text()));
    QCOMPARE(windowRows(), (QStringList{u"课间操 09:30:00 09:50:00 50000"_s,
                                        u"午间广播 12:05:00 12:25:00 30000"_s}));
    QCOMPARE(fileRows(), windowRows());
}

void TestConsoleWindow::windowEditsShowOnTheWeb()
{
    // An overview open in a browser waits for the next change; the window's add answers it.
    QNetworkReply* waiting = m_web->send("GET", u"/api/v1/status?wait="_s + m_web->statusVersion());
    bool ran = false;
    whenDialogShown(
        [](QWidget* dialog) {
            typeInto(control<QLineEdit>(dialog, ControlId::Name), u"眼保健操"_s);
            control<QDateTimeEdit>(dialog, ControlId::StartTime)->setTime(QTime(10, 30));
            control<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(QTime(10, 35));
            clickOk(dialog);
        },
        &ran);
    command(CommandId::AddTask);
    QVERIFY2(ran, "the add dialog was shown and confirmed");
    QElapsedTimer since;
    since.start();
    const Answer live = WebClient::finish(waiting, 2000);
    QVERIFY2(live.status == 200,
             "the waiting overview is answered within 2 s of the window's edit");
    const QString added = u"眼保健操 10:30:00 10:35:00 60000"_s;
    QVERIFY(m_web->apiTasks().contains(added));
    QVERIFY(m_web->get(u"/tasks"_s).text().contains(u"眼保健操"_s));
    QVERIFY2(since.elapsed() < 2000, "the web shows the window's task within 2 s");

    // Modified in the window: the volume; then deleted there.
    clickRow(windowRows().indexOf(added));
    ran = false;
    whenDialogShown(
        [](QWidget* dialog) {
            control<QComboBox>(dialog, ControlId::Volume)->setEditText(u"40000"_s);
            clickOk(dialog);
        },
        &ran);
    command(CommandId::ModifyTask);
    QVERIFY2(ran, "the modify dialog was shown and confirmed");
    QVERIFY(m_web->apiTasks().contains(u"眼保健操 10:30:00 10:35:00 40000"_s));

    clickRow(windowRows().indexOf(u"眼保健操 10:30:00 10:35:00 40000"_s));
    command(CommandId::DeleteTask);
    QCOMPARE(m_prompts.asked.size(), 1);
    QCOMPARE(m_web->apiTasks(),
             (QStringList{u"升旗 07:50:00 07:55:00 50000"_s, u"课间操 09:30:00 09:50:00 50000"_s}));
    QVERIFY(!m_web->get(u"/tasks"_s).text().contains(u"眼保健操"_s));
}

void TestConsoleWindow::webAddWhileTheWindowAddsBothStay()
{
    // The window's add dialog is open while a task comes in from the web.
    bool ran = false;
    Answer web;
    whenDialogShown(
        [this, &web](QWidget* dialog) {
            typeInto(control<QLineEdit>(dialog, ControlId::Name), u"窗口任务"_s);
            control<QDateTimeEdit>(dialog, ControlId::StartTime)->setTime(QTime(11, 0));
            control<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(QTime(11, 5));
            web = m_web->submit(u"/tasks/add"_s,
                                taskForm(u"网页任务"_s, u"11:10:00"_s, u"11:15:00"_s));
            clickOk(dialog);
        },
        &ran);
    command(CommandId::AddTask);
    QVERIFY(ran);
    QVERIFY2(web.text().contains(u"已添加任务“网页任务”"_s), qPrintable(web.text()));
    const QStringList expected{
        u"升旗 07:50:00 07:55:00 50000"_s, u"课间操 09:30:00 09:50:00 50000"_s,
        u"网页任务 11:10:00 11:15:00 50000"_s, u"窗口任务 11:00:00 11:05:00 60000"_s};
    QCOMPARE(fileRows(), expected);
    QCOMPARE(windowRows(), expected);
    QCOMPARE(m_web->apiTasks(), expected);
    QVERIFY(m_prompts.informed.isEmpty());
}

void TestConsoleWindow::webAndWindowModifyingTwoTasksBothStay()
{
    // The window's modify dialog is open on 升旗 while the web changes 课间操.
    clickRow(0);
    bool ran = false;
    Answer web;
    whenDialogShown(
        [this, &web](QWidget* dialog) {
            control<QComboBox>(dialog, ControlId::Volume)->setEditText(u"20000"_s);
            QMap<QString, QString> form = m_web->editForm(1);
            form.insert(taskForm(u"课间操"_s, u"09:35:00"_s, u"09:55:00"_s));
            web = m_web->submit(u"/tasks/modify"_s, form);
            clickOk(dialog);
        },
        &ran);
    command(CommandId::ModifyTask);
    QVERIFY(ran);
    QVERIFY2(web.text().contains(u"已保存任务“课间操”"_s), qPrintable(web.text()));
    const QStringList expected{u"升旗 07:50:00 07:55:00 20000"_s,
                               u"课间操 09:35:00 09:55:00 50000"_s};
    QCOMPARE(fileRows(), expected);
    QCOMPARE(windowRows(), expected);
    QCOMPARE(m_web->apiTasks(), expected);
    QVERIFY(m_prompts.informed.isEmpty());
}

void TestConsoleWindow::aLaterEditOfTheSameTaskIsRefused_data()
{
    QTest::addColumn<bool>("webFirst");
    QTest::addColumn<QString>("path");
    QTest::newRow("the web deletes 升旗 while the window modifies it")
        << true << u"/tasks/delete"_s;
    QTest::newRow("the web modifies 升旗 while the window modifies it")
        << true << u"/tasks/modify"_s;
    QTest::newRow("the window modifies 升旗 while the web's form is open on it")
        << false << u"/tasks/modify"_s;
}

void TestConsoleWindow::aLaterEditOfTheSameTaskIsRefused()
{
    QFETCH(bool, webFirst);
    QFETCH(QString, path);
    // Both sides opened on 升旗 as it was; the first to save wins, the other is told and
    // writes nothing over it.
    QMap<QString, QString> form = m_web->editForm(0);
    if (path == u"/tasks/modify")
        form.insert(taskForm(u"升旗"_s, u"07:45:00"_s, u"07:50:00"_s));
    QStringList afterFirst;
    Answer web;
    clickRow(0);
    bool ran = false;
    whenDialogShown(
        [&](QWidget* dialog) {
            control<QComboBox>(dialog, ControlId::Volume)->setEditText(u"20000"_s);
            if (webFirst) {
                web = m_web->submit(path, form);
                afterFirst = fileRows();
            }
            clickOk(dialog);
        },
        &ran);
    command(CommandId::ModifyTask);
    QVERIFY(ran);
    if (webFirst) {
        QVERIFY2(web.text().contains(path == u"/tasks/delete" ? u"已删除任务“升旗”"_s
                                                              : u"已保存任务“升旗”"_s),
                 qPrintable(web.text()));
        QCOMPARE(m_prompts.informed, QStringList{TaskDialogBase::movedTaskMessage()});
        QCOMPARE(fileRows(), afterFirst);
    } else {
        afterFirst = fileRows();
        QCOMPARE(afterFirst.first(), u"升旗 07:50:00 07:55:00 20000"_s);
        web = m_web->submit(path, form);
        QVERIFY2(web.text().contains(u"所选的播放任务已被修改或删除"_s), qPrintable(web.text()));
        QCOMPARE(fileRows(), afterFirst);
    }
    QCOMPARE(windowRows(), afterFirst);
    QCOMPARE(m_web->apiTasks(), afterFirst);
}

QTEST_MAIN(TestConsoleWindow)
#include "tst_consolewindow.moc"
