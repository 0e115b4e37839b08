#include "recordingplayer.h"

#include "playrecord.h"

using namespace Qt::Literals::StringLiterals;

RecordingPlayer::RecordingPlayer(MediaPlayer& player, PlayRecord& record)
    : m_player(player), m_record(record)
{
    m_player.setItemEndHandler([this](ItemEnd how) {
        if (how == ItemEnd::Failed)
            m_record.add(PlayRecord::ItemGivenUp, m_task, m_item + u" (播放器无法打开或播放)"_s);
        itemEnded(how);
    });
}

void RecordingPlayer::open(const QString& url, double startSecs)
{
    m_item = url;
    m_record.add(PlayRecord::ItemPlayed, m_task,
                 startSecs > 0 ? url + u" (从 %1 秒处)"_s.arg(startSecs, 0, 'f', 1) : url);
    m_player.open(url, startSecs);
}
