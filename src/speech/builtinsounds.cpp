#include "builtinsounds.h"

#include "speechengine.h"
#include "wavdata.h"

#include <QFile>

// Outside any namespace: the macro declares the resource's initializer.
static void initSounds()
{
    Q_INIT_RESOURCE(sounds);
}

namespace {

QList<qint16> load(const QString& path)
{
    initSounds();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return WavData::readMono(f.readAll(), SpeechEngine::kSampleRate);
}

} // namespace

const QList<qint16>& BuiltinSounds::chime()
{
    static const QList<qint16> sound = load(QStringLiteral(":/tavolet/sounds/chime.wav"));
    return sound;
}

const QList<qint16>& BuiltinSounds::alarm()
{
    static const QList<qint16> sound = load(QStringLiteral(":/tavolet/sounds/alarm.wav"));
    return sound;
}
