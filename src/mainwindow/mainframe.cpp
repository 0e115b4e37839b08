#include "mainframe.h"

#include "statuspane.h"

#include "aboutdlg.h"
#include "announcedialog.h"
#include "announcement.h"
#include "announcements.h"
#include "autostartentry.h"
#include "commandids.h"
#include "commandprompts.h"
#include "engine.h"
#include "playrecord.h"
#include "playrecorddialog.h"
#include "productinfo.h"
#include "programicons.h"
#include "tavoletview.h"
#include "truecolortoolbar.h"
#include "windowsize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_exit([](int code) { std::_Exit(code); })
{
    setObjectName(u"mainFrame"_s);
    setWindowTitle(ProductInfo::windowTitle());
    setWindowIcon(ProgramIcon());
    setMinimumSize(kMinWidth, kMinHeight);
    // The size is kept a moment after the last change, not at every step of a drag.
    m_sizeSave.setSingleShot(true);
    m_sizeSave.setInterval(1000);
    connect(&m_sizeSave, &QTimer::timeout, this, &CMainFrame::saveWindowSize);
    createMenus();
    createToolBar();
    createStatusBar();
    createTray();
    createAnnounceControls();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::setView(CTavoletView* view)
{
    m_view = view;
    setCentralWidget(view);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (it.key() < CommandId::TrayOpen && it.key() != CommandId::Exit &&
            it.key() != CommandId::About)
            it.value()->setEnabled(view->hasCommand(it.key()));
    connect(&view->engine(), &Engine::emergencyChanged, this, &CMainFrame::showEmergency);
    connect(view, &CTavoletView::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    connect(view, &CTavoletView::nextActionChanged, this, [this](const QString& text) {
        m_panes[0]->setText(text);
        fitStatusPanes();
        m_tray->setToolTip(u"Mirelu多媒体定时播放系统 \n"_s + text);
    });
    // Pane 2: where the sound goes, or that the broadcast is not reachable.
    m_panes[2]->setText(view->outputStatusText());
    connect(view, &CTavoletView::outputStatus, this, [this](const QString& text) {
        m_panes[2]->setText(text);
        fitStatusPanes();
    });
    fitStatusPanes();
    // Fit the frame around the form, no smaller than the minimum, or restore the size it
    // was closed at; no larger than the screen, centred on it.
    adjustSize();
    QSize wanted = size().expandedTo(minimumSize());
    const WindowSize stored = WindowSize::read(view->dataDir());
    if (stored.size.isValid())
        wanted = stored.size.expandedTo(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        wanted = wanted.boundedTo(available.size()).expandedTo(minimumSize());
        resize(wanted);
        QRect frame(QPoint(), size());
        frame.moveCenter(available.center());
        move(frame.topLeft());
    } else {
        resize(wanted);
    }
    if (stored.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_sizeRestored = true;
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitStatusPanes();
    if (m_sizeRestored && m_view)
        m_sizeSave.start();
}

bool CMainFrame::saveWindowSize()
{
    m_sizeSave.stop();
    if (!m_view || !m_sizeRestored)
        return false;
    WindowSize current;
    current.maximized = isMaximized();
    // A maximized or minimized window keeps the size it returns to.
    current.size = (isMaximized() || isMinimized()) ? normalGeometry().size() : size();
    if (!current.size.isValid())
        return false;
    if (current.size == m_savedSize.size && current.maximized == m_savedSize.maximized)
        return true;
    if (!current.write(m_view->dataDir()))
        return false;
    m_savedSize = current;
    return true;
}

QLabel* CMainFrame::statusPane(int index) const
{
    return m_panes.value(index);
}

QAction* CMainFrame::commandAction(int id) const
{
    return m_actions.value(id);
}

QAction* CMainFrame::addCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(u"cmd%1"_s.arg(id));
    action->setData(id);
    action->setStatusTip(StatusLineOf(CommandPrompt(id)));
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    if (!m_actions.contains(id))
        m_actions.insert(id, action);
    return action;
}

void CMainFrame::createMenus()
{
    QMenu* operate = menuBar()->addMenu(u"操作"_s);
    addCommand(operate, CommandId::AddTask, u"新增播放任务"_s);
    addCommand(operate, CommandId::ModifyTask, u"修改.."_s);
    addCommand(operate, CommandId::RemoveRowFromDisplay, u"删除.."_s);
    operate->addSeparator();
    addCommand(operate, CommandId::Today, u"本日播放任务"_s);
    addCommand(operate, CommandId::Week, u"本周.."_s);
    addCommand(operate, CommandId::Month, u"本月.."_s);
    addCommand(operate, CommandId::All, u"全部.."_s);
    operate->addSeparator();
    addCommand(operate, CommandId::AudioOutput, u"声音输出…"_s);
    addCommand(operate, CommandId::Zones, u"分区设置…"_s);
    addCommand(operate, CommandId::WebConsole, u"网页管理…"_s);
    operate->addSeparator();
    addCommand(operate, CommandId::Announce, u"广播…"_s);
    QAction* emergency = addCommand(operate, CommandId::Emergency, u"紧急广播"_s);
    emergency->setShortcut(QKeySequence(u"Ctrl+Shift+E"_s));
    emergency->setShortcutContext(Qt::ApplicationShortcut);
    operate->addSeparator();
    addCommand(operate, CommandId::Mail, u"发邮件"_s);
    addCommand(operate, CommandId::Homepage, u"主页"_s);
    operate->addSeparator();
    QAction* autostart = addCommand(operate, CommandId::Autostart, u"开机自动运行"_s);
    autostart->setCheckable(true);
    syncAutostartItem();
    // The entry may change behind the program's back (another copy, the desktop's settings).
    connect(operate, &QMenu::aboutToShow, this, &CMainFrame::syncAutostartItem);
    operate->addSeparator();
    addCommand(operate, CommandId::Exit, u"退出(&X)"_s);

    QMenu* view = menuBar()->addMenu(u"查看(&V)"_s);
    addCommand(view, CommandId::PlayRecord, u"播放记录"_s);
    view->addSeparator();
    for (const auto& [id, text] : {std::pair{CommandId::ViewToolbar, u"工具栏(&T)"_s},
                                   std::pair{CommandId::ViewStatusBar, u"状态栏(&S)"_s}}) {
        QAction* action = addCommand(view, id, text);
        action->setCheckable(true);
        action->setChecked(true);
    }

    QMenu* backup = menuBar()->addMenu(u"备份  "_s);
    addCommand(backup, CommandId::Backup, u"备份定时播放任务"_s);
    backup->addSeparator();
    addCommand(backup, CommandId::Import, u"导入定时播放任务"_s);
    addCommand(backup, CommandId::ImportHolidays, u"导入节假日…"_s);

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    addCommand(help, CommandId::About, u"关于(&A)..."_s);
    help->addSeparator();
    addCommand(help, CommandId::Help, u"软件使用说明"_s);

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(u"menu154"_s);
    addCommand(m_trayMenu, CommandId::TrayOpen, u"打开"_s);
    m_trayMenu->addSeparator();
    addCommand(m_trayMenu, CommandId::TrayHide, u"隐藏"_s);
    m_trayMenu->addSeparator();
    m_actions.remove(CommandId::Exit);
    addCommand(m_trayMenu, CommandId::Exit, u"退出"_s);
    m_actions.insert(CommandId::Exit, operate->actions().constLast());
}

void CMainFrame::createToolBar()
{
    m_toolBar = new CTrueColorToolBar(u"工具栏"_s, this);
    m_toolBar->setObjectName(u"toolbar128"_s);
    m_toolBar->setIconSize(QSize(32, 32));
    const int buttons[] = {CommandId::AddTask, CommandId::ModifyTask, CommandId::DeleteTask,
                           CommandId::Today,   CommandId::Week,       CommandId::Month,
                           CommandId::All,     CommandId::Mail,       CommandId::Homepage,
                           CommandId::Help,    CommandId::Exit,       CommandId::NoHandler};
    for (int id : buttons) {
        std::function<void()> handler;
        if (id != CommandId::NoHandler)
            handler = [this, id] {
                runCommand(id);
            };
        m_toolBar->addCommand(id, CommandPrompt(id), handler);
    }
    // There is no disabled strip: the toolbar keeps its own greyed look for 1023.
    m_toolBar->SetTrueColorImages(32, 133, 211, 134);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    connect(m_actions.value(CommandId::ViewToolbar), &QAction::toggled, m_toolBar,
            &QToolBar::setVisible);
}

void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"statusBar"_s);
    // Pane 0, the next bell, is the pane users read most: it keeps its whole text and cuts a
    // long task name in its middle; the contact line gives way first.
    for (int i = 0; i < 4; ++i) {
        auto* pane =
            new StatusPane(i == 0 ? StatusPane::Cut::TaskName : StatusPane::Cut::End, this);
        pane->setObjectName(u"pane%1"_s.arg(i));
        m_panes.append(pane);
    }
    m_panes[0]->setText(u"就绪"_s);
    m_panes[1]->setText(u"  "_s);
    m_panes[2]->setText(u"  "_s);
    m_panes[3]->setText(ProductInfo::contactLine());
    m_panes[3]->setMinimumWidth(1);
    m_panes[3]->setFixedHeight(m_panes[3]->sizeHint().height());
    bar->addWidget(m_panes[0], 1);
    for (int i = 1; i < 4; ++i)
        bar->addPermanentWidget(m_panes[i]);
    connect(m_actions.value(CommandId::ViewStatusBar), &QAction::toggled, bar,
            &QStatusBar::setVisible);
}

void CMainFrame::fitStatusPanes()
{
    if (m_panes.size() < 4)
        return;
    QStatusBar* bar = statusBar();
    // What the bar lays out besides the panes: its margins, the size grip and the gaps.
    const int around =
        40 + (isMaximized() ? 0 : bar->style()->pixelMetric(QStyle::PM_SizeGripSize));
    const int room = bar->width() - around - m_panes[1]->sizeHint().width();
    const int next = m_panes[0]->neededWidth();
    const int output = m_panes[2]->neededWidth();
    // The next bell and where the sound goes (a broadcast warning up to a third of the bar)
    // are read whole; a task name too long for the rest is cut in pane 0, then the contact
    // line gives way.
    const int outputWidth = std::max(40, std::min(output, room / 3));
    const int nextWidth = std::max(120, std::min(next, room - outputWidth));
    m_panes[0]->setMinimumWidth(nextWidth);
    m_panes[2]->setMinimumWidth(outputWidth);
}

void CMainFrame::createTray()
{
    m_tray = new QSystemTrayIcon(TrayIcon(), this);
    m_tray->setToolTip(u"Mirelu多媒体定时播放系统 "_s);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                    restoreFromTray();
            });
}

void CMainFrame::restoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::bringToFront()
{
    restoreFromTray();
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void CMainFrame::runCommand(int id)
{
    switch (id) {
    case CommandId::TrayOpen:
        restoreFromTray();
        return;
    case CommandId::TrayHide:
        hide();
        return;
    case CommandId::About:
        showAbout();
        return;
    case CommandId::Exit:
        close();
        return;
    case CommandId::PlayRecord:
        showPlayRecord();
        return;
    case CommandId::Autostart:
        setAutostart(m_actions.value(id)->isChecked());
        return;
    case CommandId::ViewToolbar:
    case CommandId::ViewStatusBar:
        return; // the check state is the command
    case CommandId::Announce:
        showAnnounce();
        return;
    case CommandId::Emergency:
        toggleEmergency();
        return;
    default:
        if (m_view)
            m_view->onCommand(id);
    }
}

namespace {

// The toolbar's pictures for the announcements, drawn: a loudspeaker with its sound waves.
QIcon speakerIcon(const QColor& body, const QColor& waves)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(10, 12), QPointF(18, 5), QPointF(18, 27),
                             QPointF(10, 20), QPointF(4, 20)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(waves, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
    p.drawArc(QRectF(14, 5, 16, 22), -50 * 16, 100 * 16);
    return QIcon(pm);
}

QIcon emergencyTrayIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xd0, 0x10, 0x10));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, u"!"_s);
    return QIcon(pm);
}

} // namespace

void CMainFrame::createAnnounceControls()
{
    // After the toolbar's own buttons, on a bar of their own in the same row: 广播 and the
    // red 紧急广播.
    auto* bar = new QToolBar(u"广播"_s, this);
    bar->setObjectName(u"announceBar"_s);
    m_announceBar = bar;
    bar->setIconSize(m_toolBar->iconSize());
    connect(m_actions.value(CommandId::ViewToolbar), &QAction::toggled, bar, &QToolBar::setVisible);
    QAction* announce =
        bar->addAction(speakerIcon(QColor(0x20, 0x50, 0xa0), QColor(0x20, 0x50, 0xa0)), u"广播"_s,
                       this, [this] { runCommand(CommandId::Announce); });
    announce->setObjectName(u"toolAnnounce"_s);
    announce->setToolTip(u"文字广播：把输入的文字读出来，播放到选定的分区"_s);
    m_emergencyButton = new QToolButton(this);
    m_emergencyButton->setObjectName(u"toolEmergency"_s);
    m_emergencyButton->setText(u"紧急广播"_s);
    m_emergencyButton->setIcon(speakerIcon(Qt::white, Qt::white));
    m_emergencyButton->setIconSize(QSize(24, 24));
    m_emergencyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_emergencyButton->setToolTip(u"紧急广播（Ctrl+Shift+E）：所有分区反复播放警报，直到停止"_s);
    m_emergencyButton->setStyleSheet(
        u"QToolButton { background: #c81414; color: white; font-weight: bold; border: 1px solid "
        "#7a0000; border-radius: 3px; padding: 4px 8px; } QToolButton:hover { background: "
        "#e01c1c; } QToolButton:pressed { background: #a00000; }"_s);
    // Wide enough for its longer text, which the toolbar would otherwise cut short.
    m_emergencyButton->setMinimumWidth(
        m_emergencyButton->fontMetrics().horizontalAdvance(u"停止紧急广播"_s) * 13 / 10 + 48);
    connect(m_emergencyButton, &QToolButton::clicked, this,
            [this] { runCommand(CommandId::Emergency); });
    bar->addWidget(m_emergencyButton);
    addToolBar(Qt::TopToolBarArea, bar);

    // The band under the toolbar while the emergency runs.
    m_band = new QToolBar(u"紧急广播"_s, this);
    m_band->setObjectName(u"emergencyBand"_s);
    m_band->setMovable(false);
    m_band->setFloatable(false);
    m_band->toggleViewAction()->setVisible(false);
    m_band->setStyleSheet(u"QToolBar { background: #c81414; border: none; padding: 4px; }"_s);
    m_bandText = new QLabel(m_band);
    m_bandText->setObjectName(u"emergencyBandText"_s);
    m_bandText->setStyleSheet(u"color: white; font-weight: bold; font-size: 16px;"_s);
    m_band->addWidget(m_bandText);
    auto* spacer = new QWidget(m_band);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_band->addWidget(spacer);
    auto* stop = new QToolButton(m_band);
    stop->setObjectName(u"emergencyBandStop"_s);
    stop->setText(u"停止紧急广播"_s);
    stop->setStyleSheet(u"QToolButton { background: white; color: #c81414; font-weight: bold; "
                        "border-radius: 3px; padding: 4px 10px; }"_s);
    connect(stop, &QToolButton::clicked, this, [this] { runCommand(CommandId::Emergency); });
    m_band->addWidget(stop);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_band);
    m_band->hide();
}

void CMainFrame::showAnnounce()
{
    if (!m_view)
        return;
    AnnounceDialog dialog(m_view->engine(), this);
    dialog.exec();
}

void CMainFrame::toggleEmergency(const std::function<bool(const QString&)>& ask)
{
    if (!m_view)
        return;
    Engine& engine = m_view->engine();
    const bool active = engine.emergencyActive();
    const QString question = active ? u"确定要停止紧急广播吗？"_s : u"确定要开始紧急广播吗？"_s;
    const bool yes = ask ? ask(question)
                         : QMessageBox::question(this, u"紧急广播"_s, question,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    if (active) {
        engine.stopEmergency(AnnouncementWords::FromWindow);
        return;
    }
    AnnouncementRequest request;
    request.source = AnnouncementWords::FromWindow;
    QString error;
    if (!engine.startEmergency(request, &error) && !ask)
        QMessageBox::warning(this, u"紧急广播"_s, error);
}

void CMainFrame::showEmergency(bool active)
{
    if (active) {
        const qint64 since = m_view ? m_view->engine().announcements().emergencyStartedMs() : -1;
        m_bandText->setText(u"紧急广播进行中　开始于 %1"_s.arg(
            QDateTime::fromMSecsSinceEpoch(since).toString(u"HH:mm:ss"_s)));
    }
    m_band->setVisible(active);
    m_emergencyButton->setText(active ? u"停止紧急广播"_s : u"紧急广播"_s);
    if (QAction* a = m_actions.value(CommandId::Emergency))
        a->setText(active ? u"停止紧急广播"_s : u"紧急广播"_s);
    m_tray->setIcon(active ? emergencyTrayIcon() : TrayIcon());
    m_tray->setToolTip(active ? u"Mirelu多媒体定时播放系统 \n紧急广播进行中"_s
                              : u"Mirelu多媒体定时播放系统 "_s);
}

void CMainFrame::showPlayRecord()
{
    if (!m_view)
        return;
    PlayRecordDialog dialog(m_view->dataDir(), this);
    dialog.exec();
}

void CMainFrame::showMinimizedAtStart()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    // Never shown until the user opens it from the tray.
    setWindowState(windowState() | Qt::WindowMinimized);
    m_tray->show();
}

QString CMainFrame::autostartPath() const
{
    return AutostartEntry().path();
}

void CMainFrame::syncAutostartItem()
{
    if (QAction* item = m_actions.value(CommandId::Autostart)) {
        const QSignalBlocker blocker(item);
        item->setChecked(AutostartEntry().isEnabled());
    }
}

void CMainFrame::setAutostart(bool on)
{
    const AutostartEntry entry;
    const bool done = on ? entry.enable(QCoreApplication::applicationFilePath(),
                                        qEnvironmentVariable("TAVOLET_DATA_DIR"))
                         : entry.disable();
    syncAutostartItem();
    if (!done)
        QMessageBox::warning(
            this, ProductInfo::messageCaption(),
            (on ? u"无法写入开机自动运行设置:\n"_s : u"无法删除开机自动运行设置:\n"_s) +
                entry.path());
}

void CMainFrame::showAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateTrayForState();
}

void CMainFrame::updateTrayForState()
{
    if (!isMinimized()) {
        m_tray->hide();
        return;
    }
    // Without a notification area a hidden window could never be reached again: it stays
    // an ordinary minimized window then.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray->show();
    // Hiding inside the state change confuses some window managers; do it right after.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized())
            hide();
    });
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    QMessageBox box(QMessageBox::NoIcon, u"提示"_s, u"确定要退出吗？"_s,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(u"exitQuestion"_s);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
        exitProgram(0);
}

void CMainFrame::exitProgram(int code)
{
    saveWindowSize();
    if (m_view)
        m_view->engine().stop();
    m_exit(code);
}
