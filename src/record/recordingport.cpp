#include "recordingport.h"

#include "playrecord.h"
#include "recordingplayer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString playText(const OccasionPlay& play)
{
    return u"%1 音量 %2"_s.arg(play.playMode).arg(play.volume);
}

} // namespace

RecordingPort::RecordingPort(PlaybackPort& port, PlayRecord& record, RecordingPlayer* player)
    : m_port(port), m_record(record), m_player(player)
{}

void RecordingPort::holding(const OccasionPlay& play)
{
    if (play.zones != kEveryZone) {
        m_zoned[play.id] = play.taskName;
        return;
    }
    m_current = play.taskName;
    m_currentId = play.id;
    m_stopRecorded = false;
    if (m_player)
        m_player->setTask(play.taskName);
}

void RecordingPort::playOccasion(const OccasionPlay& play)
{
    holding(play);
    m_record.add(PlayRecord::TaskStart, play.taskName, playText(play));
    m_port.playOccasion(play);
}

void RecordingPort::resumeOccasion(const OccasionPlay& play)
{
    holding(play);
    m_record.add(PlayRecord::TaskResume, play.taskName, playText(play));
    m_port.resumeOccasion(play);
}

void RecordingPort::prepareOccasion(const OccasionPlay& play)
{
    // Nothing is heard yet: only the task that the item would be played for is known.
    if (m_player && m_current.isEmpty() && play.zones == kEveryZone)
        m_player->setTask(play.taskName);
    m_port.prepareOccasion(play);
}

void RecordingPort::stopOccasion(quint64 id)
{
    if (const auto it = m_zoned.constFind(id); it != m_zoned.cend()) {
        m_record.add(PlayRecord::TaskStop, *it);
        m_zoned.erase(it);
    }
    m_port.stopOccasion(id);
}

void RecordingPort::forgetOccasion(quint64 id)
{
    // Dropped while playing in its zones (a jump of the clock): its stop is recorded.
    if (const auto it = m_zoned.constFind(id); it != m_zoned.cend()) {
        m_record.add(PlayRecord::TaskStop, *it);
        m_zoned.erase(it);
    }
    // The occasion that holds the speakers dropped without an end of its own (a jump of the
    // clock takes everything up afresh): its stop is recorded all the same.
    if (id != 0 && id == m_currentId && !m_current.isEmpty() && !m_stopRecorded) {
        m_record.add(PlayRecord::TaskStop, m_current);
        m_stopRecorded = true;
        m_current.clear();
    }
    m_port.forgetOccasion(id);
}

void RecordingPort::stopPlayback()
{
    for (const QString& task : std::as_const(m_zoned))
        m_record.add(PlayRecord::TaskStop, task);
    m_zoned.clear();
    if (!m_current.isEmpty() && !m_stopRecorded) {
        m_record.add(PlayRecord::TaskStop, m_current);
        m_stopRecorded = true;
    }
    m_current.clear();
    m_port.stopPlayback();
}

void RecordingPort::closePlayer()
{
    QString playing = m_current;
    if (playing.isEmpty() && !m_zoned.isEmpty())
        playing = m_zoned.begin().value();
    m_zoned.clear();
    m_record.add(PlayRecord::Shutdown, playing);
    m_current.clear();
    m_port.closePlayer();
}
