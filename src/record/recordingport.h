#pragma once

#include "playbackport.h"

#include <QHash>

class PlayRecord;
class RecordingPlayer;

// What the scheduler asks of playback, recorded on its way: a task's start, resume and stop,
// and the scheduled shutdown.
class RecordingPort final : public PlaybackPort
{
public:
    RecordingPort(PlaybackPort& port, PlayRecord& record, RecordingPlayer* player = nullptr);

    void playOccasion(const OccasionPlay& play) override;
    void resumeOccasion(const OccasionPlay& play) override;
    void interruptOccasion(quint64 id) override
    {
        m_zoned.remove(id);
        m_port.interruptOccasion(id);
    }
    void prepareOccasion(const OccasionPlay& play) override;
    void prepareResume(const OccasionPlay& play) override { m_port.prepareResume(play); }
    void withdrawPrepared() override { m_port.withdrawPrepared(); }
    void forgetOccasion(quint64 id) override;
    void stopPlayback() override;
    void closePlayer() override;
    // With zones: each occasion's stop is recorded as it ends; its zones change unrecorded.
    void occasionZones(quint64 id, quint64 zones) override { m_port.occasionZones(id, zones); }
    void stopOccasion(quint64 id) override;

private:
    void holding(const OccasionPlay& play);

    PlaybackPort& m_port;
    PlayRecord& m_record;
    RecordingPlayer* m_player;
    QString m_current;       // the task that holds the speakers, empty when none
    quint64 m_currentId = 0; // its occasion
    bool m_stopRecorded = false;
    // With zones, the occasions playing at once (their items' task is set by playback).
    QHash<quint64, QString> m_zoned;
};
