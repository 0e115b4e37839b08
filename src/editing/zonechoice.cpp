#include "zonechoice.h"

#include "taskzones.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// A menu whose ticks do not close it: a click or Space on an entry ticks or unticks it; Enter
// ticks and closes, as in any menu.
class StayOpenMenu final : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QAction* action = activeAction();
        if (action && action->isEnabled() && action->isCheckable() &&
            actionGeometry(action).contains(event->position().toPoint())) {
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        QAction* action = activeAction();
        if (event->key() == Qt::Key_Space && action && action->isEnabled() &&
            action->isCheckable()) {
            action->trigger();
            return;
        }
        QMenu::keyPressEvent(event);
    }
};

// A zone's name as a menu or a button shows it: an "&" there would mark a shortcut key.
QString shownAsIs(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

} // namespace

ZoneChoice::ZoneChoice(QWidget* parent) : QPushButton(parent), m_menu(new StayOpenMenu(this))
{
    setMenu(m_menu);
    // Reads as a field, not as a command: left-aligned like the volume box beside it.
    setStyleSheet(u"text-align: left; padding-left: 4px;"_s);
    connect(m_menu, &QMenu::triggered, this, &ZoneChoice::toggle);
    showChoice();
}

void ZoneChoice::setZones(const ZoneSet& zones, const QStringList& chosen, bool noneLeft)
{
    m_zones = zones;
    m_chosen = TaskZones::toggled(zones, chosen, {}, false);
    m_noneLeft = noneLeft && m_chosen.isEmpty();
    m_changed = false;
    m_menu->clear();
    QAction* whole = m_menu->addAction(TaskZones::wholeCampusText());
    whole->setCheckable(true);
    whole->setData(TaskZones::wholeCampusText());
    whole->setToolTip(u"在所有分区和未分区的教室播放"_s);
    m_menu->addSeparator();
    for (const Zone& zone : zones.zones()) {
        QAction* action = m_menu->addAction(shownAsIs(zone.name));
        action->setCheckable(true);
        action->setData(zone.name);
    }
    showChoice();
}

QAction* ZoneChoice::choiceAction(const QString& item) const
{
    for (QAction* action : m_menu->actions())
        if (!action->isSeparator() && action->data().toString() == item)
            return action;
    return nullptr;
}

void ZoneChoice::toggle(QAction* action)
{
    const QString item = action->data().toString();
    const QStringList before = m_chosen;
    m_chosen = TaskZones::toggled(m_zones, m_chosen, item, action->isChecked());
    if (m_noneLeft || m_chosen != before) {
        m_noneLeft = false;
        m_changed = true;
    }
    showChoice();
    emit choiceChanged();
}

void ZoneChoice::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    showChoice(); // the text elided to the new width
}

void ZoneChoice::showChoice()
{
    for (QAction* action : m_menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString item = action->data().toString();
        const QSignalBlocker quiet(action);
        action->setChecked(item == TaskZones::wholeCampusText() ? m_chosen.isEmpty() && !m_noneLeft
                                                                : m_chosen.contains(item));
    }
    const QString text = m_noneLeft ? TaskZones::noneLeftText() : TaskZones::formatChoice(m_chosen);
    // Rich text with the names escaped: a name with "<" in it is shown, not read as markup.
    setToolTip(m_noneLeft
                   ? u"这个任务指定的分区都已删除，它现在不在任何地方播放。请选择分区或全校。"_s
                   : u"<span>播放分区：%1</span>"_s.arg(text.toHtmlEscaped()));
    setText(shownAsIs(fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, width() - 28))));
    setAccessibleName(u"播放分区"_s);
}
