#include "memoryplaybackform.h"

void MemoryPlaybackForm::removePlaylistLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
}

bool MemoryPlaybackForm::isPlayModeChecked(PlayModeRadio radio) const
{
    return m_mode == radio;
}

void MemoryPlaybackForm::setPlayModeChecked(PlayModeRadio radio, bool checked)
{
    // An unchecked radio of an exclusive group leaves the checked one as it is.
    if (checked)
        m_mode = radio;
}
