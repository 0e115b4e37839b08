#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

// The date and time as seven-segment digit pictures: "YYYY-MM-DD HH:MM:SS" in 19 cells of
// client width / 18 each (the last cell is clipped), refreshed as each second begins.
class CLedClock : public QWidget
{
    Q_OBJECT

public:
    // Picture indices: 0..9 are the digits, then these three.
    enum Picture
    {
        Colon = 10,
        Blank = 11,
        Dash = 12,
        PictureCount = 13
    };
    static constexpr int CellCount = 19;
    using Cells = std::array<int, CellCount>;

    explicit CLedClock(QWidget* parent = nullptr);

    // Reloads the pictures with the colour RGB(0,255,0) replaced by colour. Returns the
    // previous colour; the same colour again changes nothing.
    QColor SetDigitColour(const QColor& colour);
    QColor digitColour() const { return m_digitColour; }

    // Where the clock reads the time; the local wall clock unless set.
    void setTimeSource(std::function<QDateTime()> now);
    QSize pictureSize() const;
    QSize cellSize() const;

    static Cells cellsFor(const QDateTime& moment);
    // The thirteen pictures from the resources, recoloured; devicePixelRatio picks the sharper
    // pictures for high-density screens.
    static QList<QImage> loadPictures(const QColor& digitColour, qreal devicePixelRatio = 1.0);
    // The client area for the given cells, pictures stretched to the cells.
    static QImage renderCells(const Cells& cells, const QList<QImage>& pictures, QSize client,
                              const QColor& background = Qt::black);
    static void paintCells(QPainter& painter, const Cells& cells, const QList<QImage>& pictures,
                           QSize client, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleTick();
    void updateChangedCells();
    const QList<QImage>& pictures() const;

    QColor m_digitColour{0, 255, 0};
    mutable QList<QImage> m_pictures;
    mutable qreal m_picturesRatio = 0;
    std::function<QDateTime()> m_now;
    QBasicTimer m_timer;
    // The cells last painted.
    Cells m_shown{};
    bool m_shownValid = false;
};
