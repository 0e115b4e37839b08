#include "formstretch.h"

#include "dialogunits.h"

#include <QWidget>

FormStretch::FormStretch(QWidget* form, const DialogUnits& units, QSize laidOut)
    : m_form(form), m_laidOut(laidOut), m_listTop(units.y(17)), m_rightColumn(units.x(320)),
      m_bottomRow(units.y(340))
{}

void FormStretch::capture(QWidget* taskList, QWidget* playlist, QWidget* ticker)
{
    m_entries.clear();
    for (QObject* child : m_form->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        const QRect base = widget->geometry();
        Anchor anchor = Anchor::Below;
        if (widget == taskList)
            anchor = Anchor::TaskList;
        else if (widget == playlist)
            anchor = Anchor::Playlist;
        else if (widget == ticker)
            anchor = Anchor::Ticker;
        else if (base.top() < m_listTop)
            anchor = Anchor::Right; // the sort hint above the list's right end
        else if (base.top() >= m_bottomRow)
            anchor = Anchor::Bottom;
        else if (base.left() >= m_rightColumn)
            anchor = Anchor::BelowRight;
        m_entries.append({widget, base, anchor});
    }
    m_captured = true;
    apply();
}

void FormStretch::apply()
{
    if (!m_captured)
        return;
    const int dx = std::max(0, m_form->width() - m_laidOut.width());
    const int dy = std::max(0, m_form->height() - m_laidOut.height());
    // Two thirds of the height to the task list, the rest to the playlist box.
    const int playlistShare = dy / 3;
    const int listShare = dy - playlistShare;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (!entry.widget)
            continue;
        QRect rect = entry.base;
        switch (entry.anchor) {
        case Anchor::TaskList:
            rect.setSize(rect.size() + QSize(dx, listShare));
            break;
        case Anchor::Right:
            rect.translate(dx, 0);
            break;
        case Anchor::Below:
            rect.translate(0, listShare);
            break;
        case Anchor::BelowRight:
            rect.translate(dx, listShare);
            break;
        case Anchor::Playlist:
            rect.translate(dx, listShare);
            rect.setHeight(rect.height() + playlistShare);
            break;
        case Anchor::Bottom:
            rect.translate(0, dy);
            break;
        case Anchor::Ticker:
            rect.translate(0, dy);
            rect.setWidth(rect.width() + dx);
            break;
        }
        if (entry.widget->geometry() != rect)
            entry.widget->setGeometry(rect);
    }
}
