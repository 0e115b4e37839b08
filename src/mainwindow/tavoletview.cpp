#include "tavoletview.h"

#include "backupcommands.h"
#include "clock.h"
#include "commandids.h"
#include "cwmpplayer4.h"
#include "holidayimportcommand.h"
#include "holidaypanel.h"
#include "ledclock.h"
#include "linkstatic.h"
#include "listctrlcl.h"
#include "logindpoweroff.h"
#include "nextaction.h"
#include "optionboxes.h"
#include "outputdialog.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playbackpanel.h"
#include "playbackportadapter.h"
#include "playerarea.h"
#include "playrecord.h"
#include "productinfo.h"
#include "qttimerfacility.h"
#include "recordingplayer.h"
#include "recordingport.h"
#include "scheduler.h"
#include "schedulertimers.h"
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

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWindow>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

CTavoletView::CTavoletView(ViewEnvironment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_units(DialogUnits::dialogFont()),
      m_stretch(this, m_units, m_units.rect(0, 0, 549, 375).size())
{
    setObjectName(u"form101"_s);
    setFont(DialogUnits::dialogFont());
    if (!m_env.clock)
        m_env.clock = (m_ownClock = std::make_unique<SystemClock>()).get();
    if (!m_env.timers)
        m_env.timers = (m_ownTimers = std::make_unique<QtTimerFacility>()).get();
    if (!m_env.power)
        m_env.power = (m_ownPower = std::make_unique<LogindPowerOff>()).get();
    if (!m_env.prompts)
        m_env.prompts = &QtUserPrompts::instance();
    if (!m_env.session)
        m_env.session = (m_ownSession = std::make_unique<DataSession>(m_env.dataDir)).get();
    DataSession& session = *m_env.session;

    const QString& dir = m_env.dataDir;
    m_taskList = new TaskListPanel(this, m_units, dir, *m_env.clock);
    m_holidayPanel = new HolidayPanel(this, m_units, session, *m_env.prompts);
    m_system = new SystemPanel(this, m_units, session, *m_env.prompts);
    m_playback = new PlaybackPanel(this, m_units);
    m_playback->setVolumeControls(m_system->volumeSlider(), m_system->volumeLabel());
    m_hidden = HiddenControls::create(this, m_units);
    m_options = new OptionBoxes(session, *m_env.prompts, this);
    createOptionBoxes();
    m_toolTips = new ViewToolTips(this);
    m_screenSaver = new ScreenSaverInhibitor(this);
    m_shell = new ShellCommands(this);

    m_player = std::make_unique<CWMPPlayer4>();
    m_playback->setPlayerWidget(new PlayerArea(*m_player, m_playback->playerPlace()));
    m_timers = std::make_unique<SchedulerTimers>(*m_env.clock, *m_env.timers);
    m_record = std::make_unique<PlayRecord>(dir, [clock = m_env.clock] { return clock->nowMs(); });
    m_recordingPlayer = std::make_unique<RecordingPlayer>(*m_player, *m_record);
    // The output of every item, its volume, and the lead of the seconds for a broadcast.
    m_output = new OutputRouter(dir, {}, this);
    m_player->setRouteProvider([this] { return m_output->route(); }, [this] { m_output->cut(); });
    connect(m_output, &OutputRouter::broadcastLost, m_player.get(), &CWMPPlayer4::rerouteCurrent);
    connect(m_output, &OutputRouter::leadChanged, this,
            [this](int ms) { m_timers->setLeadMs(ms); });
    connect(m_output, &OutputRouter::statusChanged, this, &CTavoletView::outputStatus);
    PlaybackController::Hooks hooks;
    hooks.setSystemVolume = [this](qint64 v) {
        m_output->setVolume(static_cast<int>(v));
    };
    m_controller = std::make_unique<PlaybackController>(*m_playback, *m_recordingPlayer, *m_timers,
                                                        dir, hooks);
    m_port = std::make_unique<PlaybackPortAdapter>(*m_controller, *m_player);
    m_recordingPort = std::make_unique<RecordingPort>(*m_port, *m_record, m_recordingPlayer.get());
    m_scheduler = std::make_unique<Scheduler>(*m_timers, session.tasks(), session.holidays(),
                                              session, *m_recordingPort, *m_env.power);
    m_scheduler->setStatusReporter([this](const QString& message) {
        m_record->add(PlayRecord::PowerOffRefused, {}, message);
        emit statusMessage(message);
    });
    m_nextAction = std::make_unique<NextAction>(session.tasks(), session.holidays(), session);
    m_scheduler->setSecondListener([this](qint64 s) {
        const QString text = m_nextAction->textAt(s);
        if (text != m_nextActionText)
            emit nextActionChanged(m_nextActionText = text);
    });
    m_editor = std::make_unique<TaskEditor>(dir, session.tasks(), *m_taskList);
    m_taskCommands = new TaskCommands(*m_editor, *m_env.prompts, this, this);
    m_backup = std::make_unique<BackupCommands>(dir, *m_env.prompts, this);
    m_backup->setReloader([this] { reloadData(); });
    m_holidayImport = new HolidayImportCommand(dir, session.holidays(), *m_holidayPanel,
                                               *m_env.prompts, *m_env.clock, this);
    m_playback->setMediaChooser([this] { return m_env.prompts->chooseMediaFiles(this); });
    // The slider's own moves reach the broadcast stream too while it is in use.
    connect(m_system->volumeSlider(), &QSlider::actionTriggered, this,
            [this] { m_output->setStreamVolume(m_system->volumeSlider()->sliderPosition()); });

    connect(m_taskList->list(), &CListCtrlCl::rowClicked, m_taskCommands,
            &TaskCommands::setSelectedRow);
    connect(m_taskList, &TaskListPanel::modifyRequested, m_taskCommands, &TaskCommands::modifyTask);
    for (int id : {CommandId::AddTask, CommandId::ModifyTask, CommandId::DeleteTask})
        connect(m_taskList->button(id), &QPushButton::clicked, this, [this, id] { onCommand(id); });
    connect(m_playback->stopButton(), &QPushButton::clicked, this,
            [this] { m_scheduler->dismissAll(); });
    const std::pair<int, void (PlaybackController::*)()> manual[] = {
        {1060, &PlaybackController::manualPlay},
        {1062, &PlaybackController::addManualFiles},
        {1039, &PlaybackController::deleteSelectedLine},
        {1042, &PlaybackController::StopPlayback}};
    for (const auto& [id, handler] : manual)
        connect(qobject_cast<QPushButton*>(m_hidden.byId.value(id)), &QPushButton::clicked, this,
                [this, h = handler] { (m_controller.get()->*h)(); });
    resize(formSize());
}

CTavoletView::~CTavoletView() = default;

QSize CTavoletView::formSize() const
{
    return m_units.rect(0, 0, 549, 375).size();
}

void CTavoletView::createOptionBoxes()
{
    m_options->add(u"是否播放时全屏"_s, m_hidden.fullScreenBox);
    m_options->add(u"是否循环"_s, m_playback->radio(PlayModeRadio::Loop));
    m_options->add(u"是否使用设定的音量"_s, m_hidden.presetVolumeBox);
    m_options->add(u"是否执行关机时间"_s, m_system->shutdownBox());
    const QString days[] = {u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s,
                            u"周五"_s, u"周六"_s, u"周日"_s};
    for (int i = 0; i < 7; ++i)
        m_options->add(days[i], m_holidayPanel->restDayBox((i + 1) % 7));
}

void CTavoletView::OnInitialUpdate()
{
    const qint64 now = m_env.clock->nowSecs();
    std::srand(static_cast<unsigned>(now));
    m_env.session->load();
    m_system->restoreShutdownTime(now);
    m_screenSaver->inhibit();
    m_playback->radio(PlayModeRadio::Sequential)->setChecked(true);
    m_holidayPanel->showHolidays();
    m_system->restoreVolume();
    m_system->clock()->SetDigitColour(QColor(0, 255, 0));
    m_taskList->setUpColumns();
    m_taskList->fill(TaskFilter::All);
    m_options->restore();
    connect(m_env.session, &DataSession::changed, this, &CTavoletView::showChanged);
    m_holidayPanel->attachGroup();
    m_system->downloadLink()->SetURL(ProductInfo::downloadUrl());
    m_system->downloadLink()->SetUnderline(CLinkStatic::UnderlineAlways);
    setUpTicker();
    setUpToolTips();
    m_output->load();
    m_scheduler->start();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Skin::attach(*app, m_env.skinDirectories);
    // Every control has its place now (the group's check box sits on its group box).
    setMinimumSize(formSize());
    m_stretch.capture(m_taskList->list(), findChild<QWidget*>(u"idc1037"_s), m_playback->ticker());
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

QString CTavoletView::outputStatusText() const
{
    return m_output->statusText();
}

void CTavoletView::chooseOutput()
{
    OutputDialog dialog(m_output->settings(), m_player->audioDevices(),
                        AudioOutputSettings::snapserverBufferMs(m_output->snapserverConf()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_output->apply(dialog.settings()))
        m_env.prompts->warn(this, u"Tavolet"_s, u"声音输出的设置未能保存。"_s);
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
