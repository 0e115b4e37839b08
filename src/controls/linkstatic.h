#pragma once

#include "urlopener.h"

#include <QBasicTimer>
#include <QColor>
#include <QLabel>

// A static text that works as a hyperlink: link colours, hand cursor, a tooltip with the
// target, a hover colour while the mouse is over it, and on a click the target opened by the
// desktop (never blocking the window). A failed open beeps and explains itself in a message box.
class CLinkStatic : public QLabel
{
    Q_OBJECT

public:
    // Underline modes.
    enum
    {
        UnderlineHover = -1,
        UnderlineNever = 0,
        UnderlineAlways = 1
    };

    explicit CLinkStatic(const QString& text = QString(), QWidget* parent = nullptr);

    // The target; without one the control's own text is the target.
    void SetURL(const QString& target);
    QString url() const;
    void SetUnderline(int mode);
    int underline() const { return m_underline; }

    QColor linkColour() const { return m_linkColour; }
    QColor visitedColour() const { return m_visitedColour; }
    QColor hoverColour() const { return m_hoverColour; }
    // The colour the text has now: hover, else visited, else link.
    QColor currentColour() const;
    bool isOver() const { return m_over; }
    bool isVisited() const { return m_visited; }
    void setVisited(bool visited);
    void setAutoSize(bool on) { m_autoSize = on; }

    void setOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // The explanation shown for a failed open with the given code.
    static QString errorText(int code);

signals:
    // After each click, once the desktop has answered.
    void openFinished(bool success);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QFont drawingFont() const;
    void enter();
    void leave();
    void resizeToText();
    void openTarget();

    QString m_target;
    QColor m_linkColour{0, 0, 238};
    QColor m_visitedColour{85, 26, 139};
    QColor m_hoverColour{255, 0, 0};
    bool m_over = false;
    bool m_visited = false;
    int m_underline = UnderlineHover;
    bool m_autoSize = true;
    QBasicTimer m_hoverTimer;
    UrlOpener m_opener = OpenWithDesktop;
};
