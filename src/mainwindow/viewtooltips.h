#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;

// The form's own tooltip control: one tip per registered control, shown in red after the
// pointer has rested 200 ms on it, at most 200 pixels wide, gone when the pointer leaves or a
// button is pressed. The texts are shown exactly as given, leading spaces included.
class ViewToolTips final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 200;
    static constexpr int kMaxWidth = 200;

    explicit ViewToolTips(QObject* parent = nullptr);
    ~ViewToolTips() override;

    void addTool(QWidget* control, const QString& text);
    QString tipText(const QWidget* control) const { return m_texts.value(control); }
    bool isShowing() const;
    QWidget* shownFor() const { return m_current; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void hide();

    QHash<const QWidget*, QString> m_texts;
    QPointer<QWidget> m_current;
    QTimer m_delay;
    QLabel* m_tip;
};
