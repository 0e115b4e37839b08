#include "groupcheckbox.h"

#include <QFontMetrics>
#include <QGroupBox>

CGroupCheckBox::CGroupCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // The box covers the group frame's top line, which must not show through the caption.
    setAutoFillBackground(true);
    // Any change of the state governs the group, by click or by the program.
    connect(this, &QCheckBox::stateChanged, this, &CGroupCheckBox::Apply);
}

void CGroupCheckBox::SetGroupBox(QGroupBox* groupBox, bool hide)
{
    m_groupBox = groupBox;
    m_hide = hide;
    if (!groupBox)
        return;
    groupBox->setTitle(QString());
    const QFontMetrics metrics(font());
    const QSize textSize = metrics.size(Qt::TextSingleLine, text());
    const QSize wanted(textSize.width() + 25, textSize.height() + 2);
    // The style's indicator may need more room than the classic 25 pixels: never clip the text.
    resize(wanted.expandedTo(sizeHint()));
    const QRect box = groupBox->geometry();
    move(box.left() + 10, box.top() - 5);
    raise();
    Apply();
}

QList<QWidget*> CGroupCheckBox::governedControls() const
{
    QList<QWidget*> result;
    if (!m_groupBox || !parentWidget())
        return result;
    const QRect box = m_groupBox->geometry();
    for (QObject* child : parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == this || widget == m_groupBox || widget->isWindow())
            continue;
        if (widget->geometry().intersects(box))
            result.append(widget);
    }
    // Controls placed inside the group box itself lie within it by definition.
    for (QObject* child : m_groupBox->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != this && !widget->isWindow())
            result.append(widget);
    }
    return result;
}

void CGroupCheckBox::Apply()
{
    const bool checked = checkState() == Qt::Checked;
    const bool shown = checkState() != Qt::Unchecked;
    for (QWidget* widget : governedControls()) {
        widget->setEnabled(checked);
        if (m_hide)
            widget->setVisible(shown);
    }
    if (m_hide && m_groupBox)
        m_groupBox->setVisible(shown);
}
