#pragma once

#include "zones.h"

#include <QPushButton>
#include <QStringList>

class QAction;
class QMenu;

// The 播放分区 field of the task dialogs: a drop-down button whose menu ticks 全校 or any of
// the zones, and that shows the choice as "全校" or "教学楼、操场". The menu stays open while
// zones are ticked, so that several are chosen in one go; Esc, Enter or a click beside it
// closes it. The rules of a choice are TaskZones'.
class ZoneChoice final : public QPushButton
{
    Q_OBJECT
public:
    explicit ZoneChoice(QWidget* parent = nullptr);

    // The zones offered, and the stored task's choice (the defined zones named for it); with
    // `noneLeft` the task's zones are all gone, which is shown until the user chooses.
    void setZones(const ZoneSet& zones, const QStringList& chosen, bool noneLeft = false);

    // The zones chosen, in the zones' order; empty: 全校.
    QStringList chosen() const { return m_chosen; }
    // Whether the user changed the choice since setZones().
    bool changedByUser() const { return m_changed; }
    QMenu* choices() const { return m_menu; }
    // The menu's entry for 全校 or a zone; null when there is none.
    QAction* choiceAction(const QString& item) const;

signals:
    void choiceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggle(QAction* action);
    void showChoice();

    ZoneSet m_zones;
    QStringList m_chosen;
    bool m_noneLeft = false;
    bool m_changed = false;
    QMenu* m_menu = nullptr;
};
