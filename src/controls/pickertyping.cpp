#include "pickertyping.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace {

class ClickSelectsField final : public QObject
{
public:
    ClickSelectsField(QDateTimeEdit* picker, QLineEdit* editor)
        : QObject(picker), m_picker(picker), m_editor(editor)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_editor && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The editor places its cursor on the press; a drag that selected text of its own
            // keeps that selection.
            if (!m_editor->hasSelectedText())
                selectFieldAtCursor();
        }
        return false;
    }

private:
    void selectFieldAtCursor()
    {
        const QDateTimeEdit::Section section = m_picker->currentSection();
        if (section != QDateTimeEdit::NoSection)
            m_picker->setSelectedSection(section);
    }

    QDateTimeEdit* m_picker;
    QLineEdit* m_editor;
};

} // namespace

void PickerTyping::install(QDateTimeEdit* picker)
{
    if (auto* editor = picker->findChild<QLineEdit*>())
        new ClickSelectsField(picker, editor);
}
