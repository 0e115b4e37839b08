#pragma once

#include "consolebackend.h"

#include <QObject>

class Engine;
class WebConsole;

// The console on the engine of the window or of the program without a window, and the web
// console itself, started with the engine: what the face needs to do to offer it.
class EngineConsoleBackend final : public QObject, public ConsoleBackend
{
    Q_OBJECT
public:
    explicit EngineConsoleBackend(Engine& engine, QObject* parent = nullptr);
    ~EngineConsoleBackend() override;

    // Starts following "网页管理.conf"; the console serves while it is switched on there.
    void start();
    WebConsole& console() const { return *m_console; }

    DataSession& session() const override;
    qint64 nowMs() const override;
    NowPlaying nowPlaying() const override;
    QString nextActionText() const override;
    QString outputStatusText() const override;
    QList<ZoneNow> zonesNowPlaying() const override;
    QList<Room> rooms() const override;
    void stopCurrent() override;
    bool playNow(const QString& taskName, QString* reason) override;
    quint64 announce(const QString& text, const QStringList& zones, bool chime, int times,
                     QString* reason) override;
    bool startEmergency(const QString& text, QString* reason) override;
    bool stopEmergency() override;
    bool emergencyActive() const override;
    QStringList zoneNames() const override;
    void record(const QString& kind, const QString& task, const QString& detail) override;

private:
    Engine& m_engine;
    WebConsole* m_console = nullptr;
};
