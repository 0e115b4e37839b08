#include "engine.h"

#include "announcement.h"
#include "livevoice.h"
#include "outputrouter.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The live voice on its way: when it ends, whatever the broadcast still holds of it is
// dropped (on its lane, when it has one: the music of the other lanes plays on), so nothing
// of it is heard after the end. The broadcast lost while one speaks ends it as a lost
// microphone does: the voice does not go on to this computer's device (beside the
// microphone) as a task's item would, nor on into a broadcast no room hears.
class RoutedVoice final : public LiveSound
{
public:
    static constexpr int kNoLane = -1;
    RoutedVoice(std::unique_ptr<LiveVoice> voice, OutputRouter* broadcast, int lane,
                const std::function<void(const QString&)>& lost)
        : m_voice(std::move(voice)), m_broadcast(broadcast), m_lane(lane)
    {
        if (m_broadcast)
            m_lostBroadcast = QObject::connect(m_broadcast, &OutputRouter::broadcastLost,
                                               m_broadcast, [lost] { lost(u"全校广播已断开"_s); });
    }
    ~RoutedVoice() override
    {
        QObject::disconnect(m_lostBroadcast);
        m_voice.reset();
        if (!m_broadcast)
            return;
        if (m_lane == kNoLane)
            m_broadcast->cut();
        else
            m_broadcast->cutLane(m_lane);
    }
    RoutedVoice(const RoutedVoice&) = delete;
    RoutedVoice& operator=(const RoutedVoice&) = delete;
    float level() const override { return m_voice->level(); }

private:
    std::unique_ptr<LiveVoice> m_voice;
    OutputRouter* m_broadcast;
    int m_lane;
    QMetaObject::Connection m_lostBroadcast;
};

// The sound server's sink of the player's device name ("pulse/NAME"); the default sink for
// "auto" and for a device of another kind.
QByteArray sinkOf(const QString& device)
{
    if (device.startsWith(u"pulse/"_s) && device.size() > 6)
        return device.mid(6).toUtf8();
    return QByteArrayLiteral("@DEFAULT_SINK@");
}

} // namespace

bool Engine::liveHeardHere(const QStringList& zones) const
{
    if (!m_output->broadcasting())
        return true;
    const QString local = m_output->zones().localZone();
    if (local.isEmpty())
        return false;
    return zones.isEmpty() || zones.contains(AnnouncementWords::WholeCampus) ||
           zones.contains(local);
}

std::unique_ptr<LiveSound> Engine::startLive(const AnnouncementRequest& request,
                                             std::function<void(const QString&)> lost,
                                             QString* error)
{
    const bool here = liveHeardHere(request.zones);
    if (here && !request.allowLocal) {
        if (error)
            *error = m_output->broadcasting()
                         ? u"所选分区包含本机：话筒所在的电脑也会放出喊话声，会产生啸叫。"_s
                         : u"声音只从本机放出：话筒所在的电脑放出喊话声会产生啸叫。"_s;
        return nullptr;
    }
    LiveVoice::Target target;
    // To some zones (their lane set by the announcements before the sound starts): on the
    // announcement's lane, so the other zones keep what they play; else every zone's
    // stream, past the lanes.
    const int lane = m_announceLaneZones ? kAnnouncementLane : RoutedVoice::kNoLane;
    if (m_output->broadcasting())
        target.fifo = lane == RoutedVoice::kNoLane ? m_output->routeToZones(request.zones).pcmPath
                                                   : m_output->routeLane(lane, {}).pcmPath;
    // No broadcast (or no FIFO for it): this computer's device, which the person allowed.
    if (target.fifo.isEmpty()) {
        if (!request.allowLocal) {
            if (error)
                *error = u"全校广播不可用，喊话只会从本机放出。"_s;
            return nullptr;
        }
        target.sink = sinkOf(m_output->settings().device);
    }
    const bool broadcast = !target.fifo.isEmpty();
    std::unique_ptr<LiveVoice> voice =
        LiveVoice::start(request.input, std::move(target), lost, error);
    if (!voice) {
        if (broadcast && lane == RoutedVoice::kNoLane)
            m_output->cut();
        else if (broadcast)
            m_output->cutLane(lane);
        return nullptr;
    }
    return std::make_unique<RoutedVoice>(std::move(voice), broadcast ? m_output.get() : nullptr,
                                         lane, lost);
}
