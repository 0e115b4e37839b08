#include "playbackcontroller.h"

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
    StepState& st = state(kind);
    const int count = static_cast<int>(m_lines.size());
    if (count == 0 || st.finished)
        return;
    // A sequential pass plays each line once, then nothing until the occasion ends.
    if (st.index >= count && m_mode == PlayModeRadio::Sequential) {
        st.index = 0;
        st.finished = true;
        m_timers.kill(kind == StepKind::Task ? kTaskStepTimer : kManualStepTimer);
        m_player.close();
        m_item.clear();
        showIdle();
        return;
    }
    Working working{m_lines, m_selected, st};
    const QString item = chooseNext(working, m_mode);
    st = working.step;
    if (working.lines != m_lines) {
        m_lines = working.lines;
        emit playlistChanged();
    }
    selectLine(working.selected);
    // An item opened paused for the coming second is replaced; one beside the player stays.
    if (!m_prepared.beside)
        m_prepared = Prepared{};
    playItem(item, 0.0);
}

QString PlaybackController::chooseNext(Working& working, PlayModeRadio mode)
{
    QStringList& lines = working.lines;
    if (mode == PlayModeRadio::Random) {
        working.selected = m_hooks.random() % static_cast<int>(lines.size());
        return lines.at(working.selected);
    }
    if (mode == PlayModeRadio::Sequential)
        ++working.step.index;
    // Line 0 moves to the end; after as many lines as the list holds it is back in order.
    const QString item = lines.takeFirst();
    lines.append(item);
    working.selected = 0;
    return item;
}

void PlaybackController::playItem(const QString& item, double startSecs, Ready ready)
{
    m_item = item.isNull() ? u""_s : item;
    m_itemStart = qMax(0.0, startSecs);
    const bool followed = m_intoQueued && item == m_queued;
    m_intoQueued = false;
    m_queued.clear();
    setCurrentTaskText(m_kind == StepKind::Task ? m_taskName : u"手动播放"_s);
    // An item open already, paused, goes on from there; one prepared beside the player is
    // let go, and what played is cut. A queued line that followed by itself is open and
    // playing already.
    if (followed) {
    } else if (ready == Ready::Paused) {
        m_player.setPaused(false);
        m_player.setAutoStart(true);
    } else if (ready == Ready::Prepared && m_player.startPrepared(item)) {
    } else {
        m_player.setAutoStart(true);
        m_player.open(item, startSecs);
    }
    m_tickerText = tickerTextFor(item);
    emit tickerTextChanged(m_tickerText, kTickerColour);
    applyVolume(m_kind == StepKind::Task ? m_volume : kManualVolume);
    queueFollowing();
}

void PlaybackController::queueFollowing()
{
    StepState st = state(m_kind);
    const int count = static_cast<int>(m_lines.size());
    if (count == 0 || st.finished || m_mode == PlayModeRadio::Random ||
        (m_mode == PlayModeRadio::Sequential && st.index >= count) || !isSeekable(m_item))
        return;
    Working working{m_lines, m_selected, st};
    const QString next = chooseNext(working, m_mode);
    if (!isSeekable(next))
        return;
    m_queued = next;
    m_player.queueNext(next);
}

void PlaybackController::showIdle()
{
    setCurrentTaskText(QString());
}

void PlaybackController::setCurrentTaskText(const QString& text)
{
    if (text == m_currentTaskText)
        return;
    m_currentTaskText = text;
    emit currentTaskTextChanged(text);
}

void PlaybackController::applyVolume(qint64 volume)
{
    // The slider and label show what the mixer was given, so an out-of-range task volume
    // shows clamped, as it is applied.
    const int v = static_cast<int>(qBound(qint64(0), volume, qint64(65535)));
    m_hooks.setSystemVolume(v);
    m_shownVolume = v;
    emit volumeShown(v);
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
