#include "headlessprogram.h"

#include "datadir.h"
#include "datasession.h"
#include "engine.h"
#include "engineconsolebackend.h"
#include "outputrouter.h"
#include "remotecommands.h"
#include "singleinstance.h"
#include "stopsignals.h"

#include <QCoreApplication>

#include <clocale>

using namespace Qt::Literals::StringLiterals;

HeadlessProgram::HeadlessProgram(EngineEnvironment environment)
{
    environment.playerOptions.backend = PlayerBackend::SoundServer;
    environment.face = u"无窗口"_s;
    m_engine = std::make_unique<Engine>(std::move(environment));
    QObject::connect(m_engine.get(), &Engine::outputStatusChanged, m_engine.get(),
                     [this](const QString& text) {
                         qInfo("tavolet: %s", qPrintable(text));
                         if (m_engine->output().broadcasting())
                             qInfo("tavolet: %s", qPrintable(m_engine->output().latencyText()));
                     });
}

HeadlessProgram::~HeadlessProgram()
{
    m_console.reset();
    m_engine->stop();
}

void HeadlessProgram::start()
{
    m_engine->start();
    // What the window shows in its status bar from the start, and the broadcast's latency
    // with the file it was read from.
    const OutputRouter& output = m_engine->output();
    qInfo("tavolet: %s", qPrintable(output.statusText()));
    if (output.settings().kind == AudioOutputSettings::Kind::Broadcast)
        qInfo("tavolet: %s", qPrintable(output.latencyText()));
    // The web console serves while "网页管理.conf" switches it on, and follows that file.
    m_console = std::make_unique<EngineConsoleBackend>(*m_engine);
    m_console->start();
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
    EngineEnvironment environment;
    environment.dataDir = dataDir;
    HeadlessProgram program(environment);
    // tavolet-cli announce / emergency reach the engine through the folder's channel.
    instance.setCommandHandler([&program](const QByteArray& json, SingleInstance::Reply reply) {
        handleRemoteCommand(program.engine(), json, reply);
    });
    QObject::connect(&stops, &StopSignals::reloadRequested, &app,
                     [&program] { program.engine().session().reload(); });
    program.start();
    qInfo("tavolet: playing the timetable of %s without a window", qPrintable(dataDir));
    // The program's destructor stops the seconds and closes the player before the hold on
    // the folder goes; every data file was saved whole when it was changed.
    return app.exec();
}
