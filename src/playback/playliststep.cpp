#include "playbackcontroller.h"

#include "mediaplayer.h"
#include "playbackform.h"
#include "timerfacility.h"

using namespace Qt::Literals::StringLiterals;

void PlaybackController::PlaylistStep(StepKind kind)
{
    if (m_form.playlistCount() == 0)
        return;
    const double pos = m_player.currentPosition();
    const int count = m_form.playlistCount();
    StepState& step = state(kind);
    step.count = count;

    // The step after the last line of a sequential pass has started ends the pass; this
    // firing still goes on, so a last line that already ended is followed by the first.
    if (step.index >= count && m_form.isPlayModeChecked(PlayModeRadio::Sequential)) {
        step.index = 0;
        m_timers.kill(kind == StepKind::Task ? kTaskStepTimer : kManualStepTimer);
    }
    if (pos != 0.0)
        return;

    QString item;
    if (m_form.isPlayModeChecked(PlayModeRadio::Random)) {
        const int r = m_hooks.random() % count;
        m_form.selectPlaylistLine(r);
        item = m_form.playlistLine(r);
    } else if (m_form.isPlayModeChecked(PlayModeRadio::Sequential)) {
        item = rotate();
        ++step.index;
    } else if (m_form.isPlayModeChecked(PlayModeRadio::Loop)) {
        item = rotate();
    }

    m_form.setCurrentTaskText(kind == StepKind::Task ? m_taskName : u"手动播放"_s);
    m_player.setAutoStart(true);
    m_form.tickerRemoveSegment(0);
    m_form.tickerAddSegment(tickerTextFor(item), kTickerColour);
    m_player.setURL(item);
    applyVolume(kind == StepKind::Task ? m_volume : kManualVolume);
}

// Takes line 0 and moves it to the end; after count rotations the box is back in order.
QString PlaybackController::rotate()
{
    m_form.selectPlaylistLine(0);
    const QString item = m_form.playlistLine(0);
    m_form.appendPlaylistLine(item);
    m_form.removePlaylistLine(0);
    m_form.selectPlaylistLine(0);
    return item;
}

void PlaybackController::applyVolume(qint64 volume)
{
    // The slider and label show what the mixer was given, so an out-of-range task volume
    // shows clamped, as it is applied.
    const int v = static_cast<int>(qBound(qint64(0), volume, qint64(65535)));
    m_hooks.setSystemVolume(v);
    m_form.setVolumeSlider(v);
    m_form.setVolumeLabel(QString::number(v));
}

QString PlaybackController::tickerTextFor(const QString& item)
{
    // Playlist lines hold Linux paths, Windows-style paths copied from old lists, or URLs:
    // the name starts after the last separator of either kind, one at the very start aside.
    const int cut = qMax(item.lastIndexOf(u'\\'), item.lastIndexOf(u'/'));
    QString name = cut > 0 ? item.mid(cut + 1) : item;
    // Drops the extension the way the list always has: the last four characters.
    name.chop(4);
    const QString pad(16, u' ');
    return pad + name + pad;
}
