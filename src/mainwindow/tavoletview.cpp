#include "tavoletview.h"

#include "backupcommands.h"
#include "clock.h"
#include "commandids.h"
#include "consoledialog.h"
#include "cwmpplayer4.h"
#include "engine.h"
#include "engineconsolebackend.h"
#include "holidayimportcommand.h"
#include "holidaypanel.h"
#include "ledclock.h"
#include "linkstatic.h"
#include "listctrlcl.h"
#include "optionboxes.h"
#include "options.h"
#include "outputdialog.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playbackpanel.h"
#include "playerarea.h"
#include "playerpair.h"
#include "playrecord.h"
#include "productinfo.h"
#include "scheduler.h"
#include "screensaverinhibitor.h"
#include "shellcommands.h"
#include "skin.h"
#include "systempanel.h"
#include "taskcommands.h"
#include "taskeditor.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tickerstatic.h"
#include "userprompts.h"
#include "viewtooltips.h"
#include "webconsole.h"
#include "zonedialog.h"
#include "zonegroups.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

CTavoletView::CTavoletView(ViewEnvironment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_units(DialogUnits::dialogFont()),
      m_stretch(this, m_units, m_units.rect(0, 0, 549, 375).size())
{
    setObjectName(u"form101"_s);
    setFont(DialogUnits::dialogFont());
    if (!m_env.prompts)
        m_env.prompts = &QtUserPrompts::instance();
    m_playback = new PlaybackPanel(this, m_units);

    EngineEnvironment engine;
    engine.dataDir = m_env.dataDir;
    engine.clock = m_env.clock;
    engine.timers = m_env.timers;
    engine.power = m_env.power;
    engine.session = m_env.session;
    engine.player = m_env.player;
    engine.face = m_env.face;
    engine.followFolder = m_env.followFolder;
    m_engine = std::make_unique<Engine>(std::move(engine));
    m_env.clock = &m_engine->clock();
    m_env.session = &m_engine->session();
    DataSession& session = *m_env.session;
    connect(m_engine.get(), &Engine::statusMessage, this, &CTavoletView::statusMessage);
    connect(m_engine.get(), &Engine::nextActionChanged, this, &CTavoletView::nextActionChanged);
    connect(m_engine.get(), &Engine::outputStatusChanged, this, &CTavoletView::outputStatus);

    m_taskList = new TaskListPanel(this, m_units, session.tasks(), session.zones(), *m_env.clock);
    m_holidayPanel = new HolidayPanel(this, m_units, session, *m_env.prompts);
    m_system = new SystemPanel(this, m_units, session, *m_env.prompts);
    m_playback->setVolumeControls(m_system->volumeSlider(), m_system->volumeLabel());
    m_hidden = HiddenControls::create(this, m_units);
    m_options = new OptionBoxes(session, *m_env.prompts, this);
    createOptionBoxes();
    m_toolTips = new ViewToolTips(this);
    m_screenSaver = new ScreenSaverInhibitor(this);
    m_shell = new ShellCommands(this);
    connect(m_shell, &ShellCommands::helpNotOpened, this, &CTavoletView::helpNotOpened);
    // The bar follows whichever of the pair plays; the picture is the first player's.
    if (PlayerPair* pair = m_engine->playerPair())
        m_playback->setPlayerWidget(new PlayerArea(*pair, m_playback->playerPlace()));

    m_editor = std::make_unique<TaskEditor>(session, *m_taskList);
    m_taskCommands = new TaskCommands(*m_editor, *m_env.prompts, this, this);
    m_backup = std::make_unique<BackupCommands>(session, *m_env.prompts, this);
    m_holidayImport =
        new HolidayImportCommand(session, *m_holidayPanel, *m_env.prompts, *m_env.clock, this);
    m_playback->show(controller());
    // The slider's own moves reach the broadcast stream too while it is in use.
    connect(m_system->volumeSlider(), &QSlider::actionTriggered, this,
            [this] { output().setStreamVolume(m_system->volumeSlider()->sliderPosition()); });

    connect(m_taskList->list(), &CListCtrlCl::rowClicked, m_taskCommands,
            &TaskCommands::setSelectedRow);
    connect(m_taskList, &TaskListPanel::modifyRequested, m_taskCommands, &TaskCommands::modifyTask);
    for (int id : {CommandId::AddTask, CommandId::ModifyTask, CommandId::DeleteTask})
        connect(m_taskList->button(id), &QPushButton::clicked, this, [this, id] { onCommand(id); });
    connect(m_playback->stopButton(), &QPushButton::clicked, m_engine.get(), &Engine::stopCurrent);
    const std::pair<int, void (PlaybackController::*)()> manual[] = {
        {1060, &PlaybackController::manualPlay},
        {1039, &PlaybackController::deleteSelectedLine},
        {1042, &PlaybackController::StopPlayback}};
    for (const auto& [id, handler] : manual)
        connect(qobject_cast<QPushButton*>(m_hidden.byId.value(id)), &QPushButton::clicked, this,
                [this, h = handler] { (controller().*h)(); });
    connect(qobject_cast<QPushButton*>(m_hidden.byId.value(1062)), &QPushButton::clicked, this,
            [this] { controller().addManualFiles(m_env.prompts->chooseMediaFiles(this)); });
    resize(formSize());
}

CTavoletView::~CTavoletView() = default;

PlaybackController& CTavoletView::controller() const
{
    return m_engine->playback();
}

Scheduler& CTavoletView::scheduler() const
{
    return m_engine->scheduler();
}

PlayRecord& CTavoletView::playRecord() const
{
    return m_engine->record();
}

OutputRouter& CTavoletView::output() const
{
    return m_engine->output();
}

QSize CTavoletView::formSize() const
{
    return m_units.rect(0, 0, 549, 375).size();
}

void CTavoletView::createOptionBoxes()
{
    m_options->add(OptionKey::FullScreen, m_hidden.fullScreenBox);
    m_options->add(OptionKey::Loop, m_playback->radio(PlayModeRadio::Loop));
    m_options->add(OptionKey::PresetVolume, m_hidden.presetVolumeBox);
    m_options->add(OptionKey::Shutdown, m_system->shutdownBox());
    // Monday first, as the boxes stand on the form.
    for (int d = 1; d <= 7; ++d)
        m_options->add(OptionKey::restDay(d % 7), m_holidayPanel->restDayBox(d % 7));
}

void CTavoletView::OnInitialUpdate()
{
    m_screenSaver->inhibit();
    controller().setPlayMode(PlayModeRadio::Sequential);
    m_system->restoreVolume();
    m_system->clock()->SetDigitColour(QColor(0, 255, 0));
    m_taskList->setUpColumns();
    m_holidayPanel->attachGroup();
    m_system->downloadLink()->SetURL(ProductInfo::downloadUrl());
    m_system->downloadLink()->SetUnderline(CLinkStatic::UnderlineAlways);
    setUpTicker();
    setUpToolTips();
    // The engine's first read shows everything it loaded, before the scheduler's first second.
    connect(m_env.session, &DataSession::changed, this, &CTavoletView::showChanged);
    m_engine->start();
    // The web console serves while "网页管理.conf" switches it on, and follows that file.
    m_console = std::make_unique<EngineConsoleBackend>(*m_engine);
    m_console->start();
    warnOfUnstorablePlaylists();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Skin::attach(*app, m_env.skinDirectories);
    // Every control has its place now (the group's check box sits on its group box).
    setMinimumSize(formSize());
    m_stretch.capture(m_taskList->list(), findChild<QWidget*>(u"idc1037"_s), m_playback->ticker());
}

// A task file from Windows may name tasks whose playlists cannot be stored here: said once the
// window is up, never left to be found out when a task plays without its songs.
void CTavoletView::warnOfUnstorablePlaylists()
{
    const QString why = TaskEditor::unstorablePlaylistsMessage(m_env.session->tasks().slotList());
    if (!why.isEmpty())
        QTimer::singleShot(0, this, [this, why] {
            m_env.prompts->warn(this, ProductInfo::messageCaption(), why);
        });
}

void CTavoletView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_stretch.apply();
}

void CTavoletView::reloadData()
{
    m_env.session->reload();
}

void CTavoletView::showChanged(DataSession::Parts parts)
{
    if (parts & DataSession::ShutdownTime)
        m_system->restoreShutdownTime(m_env.clock->nowSecs());
    if (parts & DataSession::Holidays)
        m_holidayPanel->showHolidays();
    if (parts & DataSession::Tasks)
        m_taskList->fill(m_taskList->filter());
    if (parts & DataSession::Zones)
        m_taskList->showZones();
    if (parts & DataSession::Options)
        m_options->restore();
}

void CTavoletView::setUpTicker()
{
    CTickerStatic* ticker = m_playback->ticker();
    ticker->SetBackground(QColor(202, 225, 243));
    ticker->SetSpeed(500);
    ticker->AddSegment(ProductInfo::welcomeText(), QColor(0, 128, 255));
}

void CTavoletView::setUpToolTips()
{
    const std::pair<int, const char16_t*> tips[] = {
        {CommandId::AddTask, u" 新增定时播放任务."},
        {CommandId::ModifyTask, u"修改定时播放任务：修改时请先选择一行."},
        {CommandId::DeleteTask, u" 删除定时播放任务：删除时请先选择一行."},
        {CommandId::Today, u"列出今日的定时播放任务"},
        {CommandId::Week, u" 列出本周的定时播放任务"},
        {CommandId::Month, u"列出本月的定时播放任务"},
        {CommandId::All, u"列出所有定时播放任务"},
        {CommandId::HolidayAdd, u"增加:点击日历，选择日期, 点击‘增加’按钮"},
        {CommandId::HolidayDelete, u"删除: 选择左边的一个日期，点击‘删除’按钮"}};
    for (const auto& [id, text] : tips)
        m_toolTips->addTool(findChild<QWidget*>(u"idc%1"_s.arg(id)), QString::fromUtf16(text));
    // Without a volume control the system volume's number and slider say so in their tips.
    for (QWidget* volume : {static_cast<QWidget*>(m_system->volumeLabel()),
                            static_cast<QWidget*>(m_system->volumeSlider())}) {
        if (!volume->toolTip().isEmpty())
            m_toolTips->addTool(volume, volume->toolTip());
    }
}

bool CTavoletView::hasCommand(int id) const
{
    switch (id) {
    case CommandId::All:
    case CommandId::Today:
    case CommandId::Week:
    case CommandId::Month:
    case CommandId::AddTask:
    case CommandId::ModifyTask:
    case CommandId::DeleteTask:
    case CommandId::RemoveRowFromDisplay:
    case CommandId::Backup:
    case CommandId::Import:
    case CommandId::ImportHolidays:
    case CommandId::Help:
    case CommandId::Mail:
    case CommandId::Homepage:
    case CommandId::DownloadVideoEdition:
        return true;
    default:
        return false;
    }
}

bool CTavoletView::onCommand(int id)
{
    switch (id) {
    case CommandId::All:
        m_taskList->fill(TaskFilter::All);
        return true;
    case CommandId::Today:
        m_taskList->fill(TaskFilter::Today);
        return true;
    case CommandId::Week:
        m_taskList->fill(TaskFilter::Week);
        return true;
    case CommandId::Month:
        m_taskList->fill(TaskFilter::Month);
        return true;
    case CommandId::AddTask:
        m_taskCommands->addTask();
        return true;
    case CommandId::ModifyTask:
        m_taskCommands->modifyTask();
        return true;
    case CommandId::DeleteTask:
        m_taskCommands->deleteTask();
        return true;
    case CommandId::RemoveRowFromDisplay:
        m_taskCommands->removeDisplayedRow();
        return true;
    case CommandId::Backup:
        m_backup->backupTasks();
        return true;
    case CommandId::Import:
        m_backup->importTasks();
        return true;
    case CommandId::ImportHolidays:
        m_holidayImport->run();
        return true;
    case CommandId::AudioOutput:
        chooseOutput();
        return true;
    case CommandId::Zones:
        editZones();
        return true;
    case CommandId::WebConsole:
        setUpConsole();
        return true;
    case CommandId::Help:
        m_shell->OpenHelp();
        return true;
    case CommandId::Mail:
        m_shell->SendMail();
        return true;
    case CommandId::Homepage:
        m_shell->OpenHomepage();
        return true;
    case CommandId::DownloadVideoEdition:
        m_shell->OpenDownload();
        return true;
    default:
        return false;
    }
}

QString CTavoletView::helpNotOpenedMessage(const QString& path)
{
    return u"没有找到能打开使用说明的程序（浏览器）。\n请用浏览器打开这个文件：\n%1"_s.arg(
        QDir::toNativeSeparators(path));
}

void CTavoletView::helpNotOpened(const QString& path)
{
    m_env.prompts->warn(this, ProductInfo::messageCaption(), helpNotOpenedMessage(path));
}

QString CTavoletView::outputStatusText() const
{
    return m_engine->outputStatusText();
}

void CTavoletView::editZones()
{
    QList<ZoneDialog::Room> rooms;
    for (const ZoneGroups::Room& r : m_engine->zoneGroups().rooms())
        rooms.append({r.id, r.name, r.connected});
    const OutputRouter& router = output();
    const ZoneSet opened = ZoneSet::read(m_env.dataDir);
    ZoneDialog dialog(
        opened, rooms, [&router](int count) { return router.zoneSourceLines(count); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The zones as the dialog left them, which task plays where as the file holds it now; an
    // edit of the zones never goes over zones another program changed meanwhile.
    const ZoneSet now = ZoneSet::read(m_env.dataDir);
    if (now.zones() != opened.zones()) {
        m_env.prompts->warn(this, ProductInfo::messageCaption(),
                            u"分区设置在对话框打开期间已被其他程序（或另一台电脑）修改，"
                            u"这次的改动没有保存。请重新打开“分区设置…”再修改。"_s);
        return;
    }
    ZoneSet zones = dialog.zones().withAssignmentsOf(now, dialog.renamedZones());
    if (!zones.write(m_env.dataDir))
        m_env.prompts->warn(this, ProductInfo::messageCaption(), u"分区设置未能保存。"_s);
    else
        m_env.session->reload();
}

void CTavoletView::chooseOutput()
{
    OutputRouter& router = output();
    const CWMPPlayer4* player = m_engine->mediaPlayer();
    OutputDialog dialog(router.settings(),
                        AudioOutputSettings::localChoices(
                            player ? player->audioDevices() : QList<std::pair<QString, QString>>{}),
                        router.serverConfig(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!router.apply(dialog.settings()))
        m_env.prompts->warn(this, ProductInfo::messageCaption(), u"声音输出的设置未能保存。"_s);
}

void CTavoletView::setUpConsole()
{
    ConsoleDialog dialog(m_engine->dataDir(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_console)
        m_console->console().reloadSettings();
    if (!dialog.summary().isEmpty())
        m_env.prompts->inform(this, u"Tavolet"_s, dialog.summary());
}

void CTavoletView::mousePressEvent(QMouseEvent* event)
{
    // A press on the form's own surface (or a plain label) drags the whole window.
    if (event->button() == Qt::LeftButton) {
        QWidget* hit = childAt(event->position().toPoint());
        if (!hit || qobject_cast<QLabel*>(hit)) {
            if (QWindow* handle = window()->windowHandle())
                handle->startSystemMove();
        }
    }
    QWidget::mousePressEvent(event);
}
