#pragma once

#include <QLabel>

// A pane of the status bar that shows what fits of its text: text() stays the whole text
// (also the tooltip when it is cut). ElideEnd cuts the end; TaskName keeps the frame of the
// next-bell text ("下一个：08:00:00 " and "（5 分钟后）") and cuts a long task name in its middle.
class StatusPane final : public QLabel
{
    Q_OBJECT
public:
    enum class Cut
    {
        End,
        TaskName,
    };

    explicit StatusPane(Cut cut, QWidget* parent = nullptr);

    // The text as drawn at the pane's present width.
    QString shownText() const;
    // The width the whole text needs.
    int neededWidth() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fitted(int width) const;

    Cut m_cut;
};
