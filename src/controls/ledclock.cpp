#include "ledclock.h"

#include "resourcelookup.h"

#include <QPaintEvent>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kMappedColour(0, 255, 0);

QString pictureName(int index, bool doubleDensity)
{
    static const char* const names[] = {"0", "1", "2", "3",     "4",     "5",   "6",
                                        "7", "8", "9", "colon", "blank", "dash"};
    return u"bitmaps/led-"_s + QLatin1StringView(names[index]) +
           (doubleDensity ? u"@2x.png"_s : u".png"_s);
}

} // namespace

CLedClock::CLedClock(QWidget* parent)
    : QWidget(parent), m_now([] { return QDateTime::currentDateTime(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor CLedClock::SetDigitColour(const QColor& colour)
{
    const QColor previous = m_digitColour;
    if (colour == m_digitColour)
        return previous;
    m_digitColour = colour;
    m_pictures.clear();
    update();
    return previous;
}

void CLedClock::setTimeSource(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    update();
}

QSize CLedClock::pictureSize() const
{
    return pictures().isEmpty() ? QSize(13, 23)
                                : pictures().first().deviceIndependentSize().toSize();
}

QSize CLedClock::cellSize() const
{
    return {width() / 18, height()};
}

CLedClock::Cells CLedClock::cellsFor(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const auto digits = [](int value, int count, int* out) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = value % 10;
    };
    Cells cells{};
    digits(date.year(), 4, &cells[0]);
    cells[4] = Dash;
    digits(date.month(), 2, &cells[5]);
    cells[7] = Dash;
    digits(date.day(), 2, &cells[8]);
    cells[10] = Blank;
    digits(time.hour(), 2, &cells[11]);
    cells[13] = Colon;
    digits(time.minute(), 2, &cells[14]);
    cells[16] = Colon;
    digits(time.second(), 2, &cells[17]);
    return cells;
}

QList<QImage> CLedClock::loadPictures(const QColor& digitColour, qreal devicePixelRatio)
{
    QList<QImage> result;
    const bool dense = devicePixelRatio > 1.0;
    for (int i = 0; i < PictureCount; ++i) {
        QString path = dense ? FindResource(pictureName(i, true)) : QString();
        if (path.isEmpty())
            path = FindResource(pictureName(i, false));
        QImage image(path);
        if (image.isNull()) {
            image = QImage(dense ? 26 : 13, dense ? 46 : 23, QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        image = image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(image.width() > 13 ? 2.0 : 1.0);
        if (digitColour != kMappedColour) {
            const QRgb from = kMappedColour.rgb();
            const QRgb to = digitColour.rgb();
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if (line[x] == from)
                        line[x] = to;
                }
            }
        }
        result.append(image);
    }
    return result;
}

QImage CLedClock::renderCells(const Cells& cells, const QList<QImage>& pictures, QSize client,
                              const QColor& background)
{
    QImage image(client, QImage::Format_RGB32);
    QPainter painter(&image);
    paintCells(painter, cells, pictures, client, background);
    return image;
}

void CLedClock::paintCells(QPainter& painter, const Cells& cells, const QList<QImage>& pictures,
                           QSize client, const QColor& background)
{
    painter.fillRect(QRect(QPoint(0, 0), client), background);
    const int cellWidth = client.width() / 18;
    if (cellWidth <= 0 || pictures.size() < PictureCount)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < CellCount; ++k)
        painter.drawImage(QRect(k * cellWidth, 0, cellWidth, client.height()),
                          pictures.at(cells.at(k)));
}

void CLedClock::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    m_shown = cellsFor(m_now());
    m_shownValid = true;
    paintCells(painter, m_shown, pictures(), size(), palette().color(QPalette::WindowText));
}

void CLedClock::updateChangedCells()
{
    // Most seconds change one or two digits: only their cells are painted and sent to the
    // screen, not the whole clock.
    const Cells now = cellsFor(m_now());
    const int cellWidth = width() / 18;
    if (!m_shownValid || cellWidth <= 0) {
        update();
        return;
    }
    QRegion changed;
    for (int k = 0; k < CellCount; ++k) {
        if (now.at(k) != m_shown.at(k))
            changed += QRect(k * cellWidth, 0, cellWidth, height());
    }
    if (!changed.isEmpty())
        update(changed);
}

void CLedClock::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    updateChangedCells();
    scheduleTick();
}

void CLedClock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleTick();
}

void CLedClock::hideEvent(QHideEvent* event)
{
    // A hidden clock (the window in the tray) needs no ticks; showing it again restarts them.
    QWidget::hideEvent(event);
    m_timer.stop();
}

void CLedClock::scheduleTick()
{
    // Wake just after the next second begins, so the shown second never lags behind.
    const int msec = m_now().time().msec();
    m_timer.start(1000 - msec + 5, Qt::PreciseTimer, this);
}

const QList<QImage>& CLedClock::pictures() const
{
    if (m_pictures.isEmpty() || !qFuzzyCompare(m_picturesRatio, devicePixelRatioF())) {
        m_pictures = loadPictures(m_digitColour, devicePixelRatioF());
        m_picturesRatio = devicePixelRatioF();
    }
    return m_pictures;
}
