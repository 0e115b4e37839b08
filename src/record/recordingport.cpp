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
    if (m_player && m_current.isEmpty())
        m_player->setTask(play.taskName);
    m_port.prepareOccasion(play);
}

void RecordingPort::forgetOccasion(quint64 id)
{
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
    if (!m_current.isEmpty() && !m_stopRecorded) {
        m_record.add(PlayRecord::TaskStop, m_current);
        m_stopRecorded = true;
    }
    m_current.clear();
    m_port.stopPlayback();
}

void RecordingPort::closePlayer()
{
    m_record.add(PlayRecord::Shutdown, m_current);
    m_current.clear();
    m_port.closePlayer();
}
