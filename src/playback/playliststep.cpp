#include "playbackcontroller.h"

#include "playbackform.h"
#include "timerfacility.h"

using namespace Qt::Literals::StringLiterals;

void PlaybackController::PlaylistStep(StepKind kind)
{
    // The check only stands in for an end the player did not report.
    if (!m_active || kind != m_kind || m_player.currentPosition() != 0.0)
        return;
    m_failuresInRow = 0;
    step(kind);
}

void PlaybackController::step(StepKind kind)
{
    const int count = m_form.playlistCount();
    StepState& st = state(kind);
    st.count = count;
    if (count == 0 || st.finished)
        return;
    // A sequential pass plays each line once, then nothing until the occasion ends.
    if (st.index >= count && m_form.isPlayModeChecked(PlayModeRadio::Sequential)) {
        st.index = 0;
        st.finished = true;
        m_timers.kill(kind == StepKind::Task ? kTaskStepTimer : kManualStepTimer);
        m_player.close();
        m_item.clear();
        showIdle();
        return;
    }

    const QString item = chooseNext(kind, count);
    // The item prepared for this occasion is open already, paused: letting it go is all.
    if (kind == StepKind::Task && m_prepared.id != 0 && m_prepared.id == m_occasion &&
        item == m_prepared.item && m_player.currentPosition() > 0.0) {
        m_prepared = Prepared{};
        playItem(item, -1.0);
        return;
    }
    m_prepared = Prepared{};
    playItem(item, 0.0);
}

QString PlaybackController::chooseNext(StepKind kind, int count)
{
    StepState& st = state(kind);
    if (m_form.isPlayModeChecked(PlayModeRadio::Random)) {
        const int r = m_prepared.randomPick >= 0 && m_prepared.id == m_occasion
                          ? m_prepared.randomPick
                          : m_hooks.random() % count;
        m_form.selectPlaylistLine(r);
        return m_form.playlistLine(r);
    }
    if (m_form.isPlayModeChecked(PlayModeRadio::Sequential)) {
        ++st.index;
        return rotate();
    }
    if (m_form.isPlayModeChecked(PlayModeRadio::Loop))
        return rotate();
    return QString();
}

void PlaybackController::playItem(const QString& item, double startSecs)
{
    m_item = item.isNull() ? u""_s : item;
    m_form.setCurrentTaskText(m_kind == StepKind::Task ? m_taskName : u"手动播放"_s);
    // A negative start: the item is open already, paused, and goes on from there.
    if (startSecs < 0.0) {
        m_player.setPaused(false);
        m_player.setAutoStart(true);
    } else {
        m_player.setAutoStart(true);
        m_player.open(item, startSecs);
    }
    m_form.tickerRemoveSegment(0);
    m_form.tickerAddSegment(tickerTextFor(item), kTickerColour);
    applyVolume(m_kind == StepKind::Task ? m_volume : kManualVolume);
}

void PlaybackController::showIdle()
{
    m_form.setCurrentTaskText(QString());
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

bool PlaybackController::isSeekable(const QString& item)
{
    if (item.isEmpty())
        return false;
    const qsizetype scheme = item.indexOf(u"://");
    return scheme < 0 || item.startsWith(u"file://", Qt::CaseInsensitive);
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
