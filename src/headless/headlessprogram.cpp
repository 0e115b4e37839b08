#include "headlessprogram.h"

#include "reloadreport.h"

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
    instance.setWindowless(true);
    if (!instance.tryBecomePrimary()) {
        if (instance.errorString().isEmpty()) {
            qWarning("tavolet: 数据文件夹 %s 上已有本软件在运行，这次启动不再运行 "
                     "(another copy of the program is running on this folder)",
                     qPrintable(dataDir));
            return 3;
        }
        // Better a bell rung twice than none: run without the guard.
        qWarning("tavolet: 无法防止数据文件夹 %s 上再启动一个本软件，仍然运行：%s "
                 "(cannot guard the folder against a second copy)",
                 qPrintable(dataDir), qPrintable(instance.errorString()));
    }
    RemoveStaleTempFiles(dataDir);
    // A window started on the same folder has nothing to bring to the front here.
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        qWarning("tavolet: 有人在这个数据文件夹上打开了窗口，而定时播放正在后台（没有窗口）运行；"
                 "要在窗口中修改任务，请先停止后台服务：systemctl --user stop tavolet-headless "
                 "(a window was started on this folder; stop the service first to edit there)");
    });

    StopSignals stops;
    QObject::connect(&stops, &StopSignals::stopRequested, &app, [](int number) {
        qInfo("tavolet: 收到信号 %d，停止播放并退出 (stopped by signal %d)", number, number);
        QCoreApplication::quit();
    });
    EngineEnvironment environment;
    environment.dataDir = dataDir;
    HeadlessProgram program(environment);
    // tavolet-cli announce / emergency reach the engine through the folder's channel.
    instance.setCommandHandler([&program](const QByteArray& json, SingleInstance::Reply reply) {
        handleRemoteCommand(program.engine(), json, reply);
    });
    QObject::connect(&stops, &StopSignals::reloadRequested, &app, [&program, dataDir] {
        qInfo("%s", qPrintable(ReloadReport(dataDir, program.engine().session().reload())));
    });
    program.start();
    qInfo("tavolet: 正在按数据文件夹 %s 的时间表播放，没有窗口 "
          "(playing the timetable without a window)",
          qPrintable(dataDir));
    // The program's destructor stops the seconds and closes the player before the hold on
    // the folder goes; every data file was saved whole when it was changed.
    return app.exec();
}
