#include "recordingplayer.h"

#include "playrecord.h"

using namespace Qt::Literals::StringLiterals;

RecordingPlayer::RecordingPlayer(MediaPlayer& player, PlayRecord& record)
    : m_player(player), m_record(record)
{
    m_player.setItemHeardHandler([this] {
        if (m_unheard) {
            m_record.add(PlayRecord::ItemPlayed, m_unheard->task, m_unheard->text, m_unheard->atMs);
            m_unheard.reset();
        }
        itemHeard();
    });
    m_player.setItemEndHandler([this](ItemEnd how) {
        // A player that tells is heard before its end: what it did not tell was not heard.
        m_unheard.reset();
        if (how == ItemEnd::Failed && !m_heldBack.isEmpty()) {
            // Opened ahead of its task's start and failed before it: playback opens it again
            // at the start, where the failure is recorded, once and after the start.
            m_heldBack.clear();
        } else if (how == ItemEnd::Failed) {
            const QString reason = m_player.failureReason();
            m_record.add(PlayRecord::ItemGivenUp, m_task,
                         m_item + u" ("_s +
                             (reason.isEmpty() ? u"播放器无法打开或播放"_s : reason) + u')');
        } else if (how == ItemEnd::FinishedIntoNext) {
            m_item = std::exchange(m_queued, QString());
            m_record.add(PlayRecord::ItemPlayed, m_task, m_item);
        }
        itemEnded(how);
    });
}

RecordingPlayer::~RecordingPlayer()
{
    m_player.setItemEndHandler({});
    m_player.setItemHeardHandler({});
}

void RecordingPlayer::letGo(const QString& text)
{
    if (m_player.tellsHeard())
        m_unheard = Unheard{m_task, text, m_record.nowMs()};
    else
        m_record.add(PlayRecord::ItemPlayed, m_task, text);
}

namespace {

QString itemText(const QString& url, double startSecs)
{
    return startSecs > 0 ? url + u" (从 %1 秒处)"_s.arg(startSecs, 0, 'f', 1) : url;
}

} // namespace

bool RecordingPlayer::prepare(const QString& url, double startSecs)
{
    m_prepared.clear();
    if (!m_player.prepare(url, startSecs))
        return false;
    m_prepared = itemText(url, startSecs);
    return true;
}

bool RecordingPlayer::startPrepared(const QString& url)
{
    const QString text = std::exchange(m_prepared, QString());
    // Whatever was not heard of the item before goes with it.
    m_unheard.reset();
    if (!m_player.startPrepared(url))
        return false;
    m_item = url;
    m_queued.clear();
    m_heldBack.clear();
    letGo(text);
    return true;
}

void RecordingPlayer::open(const QString& url, double startSecs)
{
    m_item = url;
    m_queued.clear();
    const QString text = itemText(url, startSecs);
    m_unheard.reset();
    if (m_autoStart) {
        m_heldBack.clear();
        letGo(text);
    } else {
        m_heldBack = text;
    }
    m_player.open(url, startSecs);
}

void RecordingPlayer::setAutoStart(bool on)
{
    m_autoStart = on;
    m_player.setAutoStart(on);
}

void RecordingPlayer::setPaused(bool paused)
{
    if (!paused && !m_heldBack.isEmpty())
        letGo(std::exchange(m_heldBack, QString()));
    m_player.setPaused(paused);
}

void RecordingPlayer::close()
{
    m_heldBack.clear();
    m_queued.clear();
    m_unheard.reset();
    m_player.close();
}
