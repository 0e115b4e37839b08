#include "headlessprogram.h"

#include "clock.h"
#include "cwmpplayer4.h"
#include "datadir.h"
#include "datasession.h"
#include "logindpoweroff.h"
#include "memoryplaybackform.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playbackportadapter.h"
#include "playerwarmup.h"
#include "playrecord.h"
#include "qttimerfacility.h"
#include "recordingplayer.h"
#include "recordingport.h"
#include "scheduler.h"
#include "schedulertimers.h"
#include "singleinstance.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <clocale>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

HeadlessProgram::HeadlessProgram(QString dataDir)
    : m_dataDir(std::move(dataDir)), m_clock(std::make_unique<SystemClock>()),
      m_qtTimers(std::make_unique<QtTimerFacility>()), m_power(std::make_unique<LogindPowerOff>()),
      m_session(std::make_unique<DataSession>(m_dataDir))
{
    PlayerOptions options;
    options.backend = PlayerBackend::SoundServer;
    m_player = std::make_unique<CWMPPlayer4>(options);
    m_timers = std::make_unique<SchedulerTimers>(*m_clock, *m_qtTimers);
    // The broadcast as in the window: the output of every item, its volume, the lead of the
    // seconds; what the window shows in its status bar goes to the log.
    m_output = std::make_unique<OutputRouter>(m_dataDir);
    m_player->setRouteProvider([this] { return m_output->route(); }, [this] { m_output->cut(); });
    QObject::connect(m_output.get(), &OutputRouter::broadcastLost, m_player.get(),
                     &CWMPPlayer4::rerouteCurrent);
    QObject::connect(m_output.get(), &OutputRouter::leadChanged, m_output.get(),
                     [this](int ms) { m_timers->setLeadMs(ms); });
    QObject::connect(m_output.get(), &OutputRouter::statusChanged, m_output.get(),
                     [](const QString& text) { qInfo("tavolet: %s", qPrintable(text)); });
    PlaybackController::Hooks hooks;
    hooks.setSystemVolume = [this](qint64 v) {
        m_output->setVolume(static_cast<int>(v));
    };
    m_form = std::make_unique<MemoryPlaybackForm>();
    m_record = std::make_unique<PlayRecord>(m_dataDir, [this] { return m_clock->nowMs(); });
    m_recordingPlayer = std::make_unique<RecordingPlayer>(*m_player, *m_record);
    m_controller = std::make_unique<PlaybackController>(*m_form, *m_recordingPlayer, *m_timers,
                                                        m_dataDir, hooks);
    m_port = std::make_unique<PlaybackPortAdapter>(*m_controller, *m_player);
    m_recordingPort = std::make_unique<RecordingPort>(*m_port, *m_record, m_recordingPlayer.get());
    m_scheduler = std::make_unique<Scheduler>(*m_timers, m_session->tasks(), m_session->holidays(),
                                              *m_session, *m_recordingPort, *m_power);
    m_scheduler->setStatusReporter([this](const QString& message) {
        m_record->add(PlayRecord::PowerOffRefused, {}, message);
    });
}

HeadlessProgram::~HeadlessProgram()
{
    m_timers->stopSeconds();
    m_recordingPort->stopPlayback();
    m_player->close();
    m_record->add(PlayRecord::ProgramEnd, {}, u"无窗口"_s);
}

void HeadlessProgram::start()
{
    std::srand(static_cast<unsigned>(m_clock->nowSecs()));
    m_record->add(PlayRecord::ProgramStart, {}, u"无窗口"_s);
    m_session->load();
    m_session->followFolder(DataFolderWatcher::optionsFromEnvironment());
    m_output->load();
    m_scheduler->start();
    m_warmUp = std::make_unique<PlayerWarmUp>();
    QTimer::singleShot(0, m_warmUp.get(), &PlayerWarmUp::start);
}

int runHeadless(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(u"Tavolet"_s);

    const QString dataDir = ResolveDataDir();
    SingleInstance instance(dataDir);
    if (!instance.tryBecomePrimary()) {
        if (instance.errorString().isEmpty()) {
            qWarning("tavolet: another copy of the program is running on %s", qPrintable(dataDir));
            return 3;
        }
        // Better a bell rung twice than none: run without the guard.
        qWarning("tavolet: cannot guard %s against a second copy: %s", qPrintable(dataDir),
                 qPrintable(instance.errorString()));
    }
    RemoveStaleTempFiles(dataDir);
    // A window started on the same folder has nothing to bring to the front here.
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        qWarning("tavolet: a window was started on this data folder while the program runs "
                 "without one; stop it first (systemctl --user stop tavolet-headless)");
    });

    StopSignals stops;
    QObject::connect(&stops, &StopSignals::stopRequested, &app, [](int number) {
        qInfo("tavolet: stopped by signal %d", number);
        QCoreApplication::quit();
    });
    HeadlessProgram program(dataDir);
    QObject::connect(&stops, &StopSignals::reloadRequested, &app,
                     [&program] { program.session().reload(); });
    program.start();
    qInfo("tavolet: playing the timetable of %s without a window", qPrintable(dataDir));
    // The program's destructor stops the seconds and closes the player before the hold on
    // the folder goes; every data file was saved whole when it was changed.
    return app.exec();
}
