#pragma once

#include "mediaplayer.h"

class PlayRecord;

// The player as playback sees it, recording every item handed over and every item given up
// because it could not be played; everything else goes to the real player unchanged.
class RecordingPlayer final : public MediaPlayer
{
public:
    RecordingPlayer(MediaPlayer& player, PlayRecord& record);

    void close() override { m_player.close(); }
    void setAutoStart(bool on) override { m_player.setAutoStart(on); }
    void open(const QString& url, double startSecs) override;
    double currentPosition() const override { return m_player.currentPosition(); }
    int playState() const override { return m_player.playState(); }

    // The task whose items are played now (shown beside each item).
    void setTask(const QString& task) { m_task = task; }

private:
    MediaPlayer& m_player;
    PlayRecord& m_record;
    QString m_task;
    QString m_item;
};
