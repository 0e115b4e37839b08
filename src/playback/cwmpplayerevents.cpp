#include "cwmpplayer4.h"

#include <mpv/client.h>

#include <cstring>

namespace {

std::int64_t entryIdOf(const mpv_node* node)
{
    if (!node || node->format != MPV_FORMAT_NODE_MAP)
        return -1;
    const mpv_node_list* map = node->u.list;
    for (int i = 0; i < map->num; ++i) {
        if (std::strcmp(map->keys[i], "playlist_entry_id") == 0 &&
            map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    }
    return -1;
}

} // namespace

// Runs on the user-interface thread, queued by the wakeup callback.
void CWMPPlayer4::drainEvents()
{
    m_drainQueued = false;
    while (m_mpv) {
        const mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void CWMPPlayer4::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == (kQueueTag | m_loadTag) && m_open && !m_queuedUrl.isEmpty()) {
            if (event.error >= 0)
                m_queuedEntry =
                    entryIdOf(&static_cast<const mpv_event_command*>(event.data)->result);
            break;
        }
        if (event.reply_userdata != 0 && event.reply_userdata == m_loadTag) {
            if (event.error < 0) {
                finishItem(true, mpvFailureText(event.error));
            } else {
                m_currentEntry =
                    entryIdOf(&static_cast<const mpv_event_command*>(event.data)->result);
                m_entryStarted = m_currentEntry != -1 && m_currentEntry == m_lastStarted;
            }
        }
        break;
    case MPV_EVENT_START_FILE:
        m_lastStarted = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        m_entryStarted = m_currentEntry != -1 && m_currentEntry == m_lastStarted;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The entry playing has its output: for one that followed gaplessly, the output the
        // one before had. (Events come in order: a restart after the end of the one before
        // is the new entry's.)
        if (m_entryStarted)
            followerStarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!m_open || end->playlist_entry_id != m_currentEntry)
            break;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT && end->playlist_insert_num_entries > 0) {
            // A playlist file (an internet radio's .m3u, say) goes on with its first entry.
            m_currentEntry = end->playlist_insert_id;
            m_entryStarted = m_currentEntry == m_lastStarted;
        } else if (end->reason == MPV_END_FILE_REASON_EOF && m_queuedEntry != -1) {
            // The queued item goes on without a gap and is the open item now; its sound
            // follows at once, and the end says so.
            if (m_entryStarted)
                tellHeard();
            m_heardTold = true;
            m_firstPos = -1.0;
            m_currentEntry = m_queuedEntry;
            m_entryStarted = m_currentEntry == m_lastStarted;
            m_url = m_queuedUrl;
            dropQueued(QueuedEnd::Followed);
            m_loadStartSecs = 0.0;
            m_timePos = 0.0;
            m_duration = 0.0;
            m_failure.clear();
            emit stateChanged();
            itemEnded(ItemEnd::FinishedIntoNext);
        } else {
            // The rest of an expanded playlist must not play on: the next line follows.
            static const char* const stop[] = {"stop", nullptr};
            command(stop);
            if (end->reason == MPV_END_FILE_REASON_EOF ||
                end->reason == MPV_END_FILE_REASON_ERROR) {
                const bool failed = end->reason == MPV_END_FILE_REASON_ERROR;
                // An item shorter than the reports' interval played to its end unseen.
                if (!failed && m_entryStarted)
                    tellHeard();
                finishItem(failed, failed ? mpvFailureText(end->error) : QString());
            } else {
                m_open = false;
                m_loadSent = false;
                m_stallWatch.stop();
                m_timePos = 0.0;
                m_duration = 0.0;
                emit stateChanged();
            }
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        const bool isDouble = prop->format == MPV_FORMAT_DOUBLE;
        if (event.reply_userdata == TimePos) {
            // A late report of the item just replaced is not the new one's position.
            if (isDouble && !m_entryStarted)
                break;
            // Unavailable (idle, ended, failed) reads as no position.
            m_timePos = isDouble ? *static_cast<double*>(prop->data) : 0.0;
            m_timePosAt.start();
            if (isDouble)
                positionReported();
            emit positionChanged(currentPosition());
        } else if (event.reply_userdata == Duration) {
            m_duration = isDouble ? *static_cast<double*>(prop->data) : 0.0;
            emit stateChanged();
        } else if (event.reply_userdata == Pause && prop->format == MPV_FORMAT_FLAG) {
            m_paused = *static_cast<int*>(prop->data) != 0;
            emit stateChanged();
        } else if (event.reply_userdata == VideoTrack) {
            // "no" (and "auto" between items) do not read as a track number.
            const std::int64_t track =
                prop->format == MPV_FORMAT_INT64 ? *static_cast<std::int64_t*>(prop->data) : 0;
            if (track != m_videoTrack) {
                m_videoTrack = track;
                emit videoChanged();
            }
        }
        break;
    }
    default:
        break;
    }
}
