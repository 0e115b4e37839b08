#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>

// A check box that sits in the caption of a group box and enables (and optionally shows) every
// sibling control whose rectangle meets the group box's while it is checked. A control that
// overlaps the group box by one pixel is governed; one that only adjoins it is not.
class CGroupCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CGroupCheckBox(const QString& text, QWidget* parent = nullptr);

    // Takes over the group box's caption, places itself on its top edge and applies the state.
    void SetGroupBox(QGroupBox* groupBox, bool hide = false);
    QGroupBox* groupBox() const { return m_groupBox; }

    // Enables or disables the governed controls by the check state.
    void Apply();

    // The governed controls: siblings in the parent's child order, then the group box's own
    // children.
    QList<QWidget*> governedControls() const;

private:
    QPointer<QGroupBox> m_groupBox;
    bool m_hide = false;
};
