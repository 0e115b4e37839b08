#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSize>

class DialogUnits;
class QWidget;

// Lets the main form grow beyond its laid-out size. The task list takes the extra width and
// most of the extra height, the playlist box the rest of the height; every other control
// keeps its place beside its neighbours: what lies under the task list moves down with it,
// what lies right of the form's middle moves right, the clock and ticker stay at the bottom
// (the ticker as wide as the form allows). At the laid-out size nothing moves.
class FormStretch
{
public:
    FormStretch(QWidget* form, const DialogUnits& units, QSize laidOut);

    // Takes the controls' current places as their places at the laid-out size. Once, after
    // every control of the form has its place.
    void capture(QWidget* taskList, QWidget* playlist, QWidget* ticker);
    // Places every control for the form's current size.
    void apply();

    bool isCaptured() const { return m_captured; }

private:
    enum class Anchor
    {
        TaskList,
        Right,
        Below,
        BelowRight,
        Playlist,
        Bottom,
        Ticker,
    };
    struct Entry
    {
        QPointer<QWidget> widget;
        QRect base;
        Anchor anchor;
    };

    QWidget* m_form;
    QSize m_laidOut;
    int m_listTop;
    int m_rightColumn;
    int m_bottomRow;
    bool m_captured = false;
    QList<Entry> m_entries;
};
