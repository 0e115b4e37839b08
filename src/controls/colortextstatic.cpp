#include "colortextstatic.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

CColorTextStatic::CColorTextStatic(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted here, which also lets scrolling move pixels instead of repainting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CColorTextStatic::SetSegment(int index, const TextSegment& segment)
{
    if (index < 0 || index > segmentCount() || segment.text().isEmpty())
        return false;
    if (index < segmentCount())
        m_segments[index] = segment;
    else
        m_segments.append(segment);
    invalidate();
    return true;
}

TextSegment CColorTextStatic::GetSegment(int index) const
{
    if (index < 0 || index >= segmentCount())
        return TextSegment();
    return m_segments.at(index);
}

bool CColorTextStatic::AddSegment(const QString& text, const QColor& colour,
                                  const QColor& background)
{
    return AddSegment(TextSegment(text, colour, background));
}

bool CColorTextStatic::AddSegment(const TextSegment& segment)
{
    return SetSegment(segmentCount(), segment);
}

bool CColorTextStatic::RemoveSegment(int index)
{
    if (index < 0 || index >= segmentCount())
        return false;
    m_segments.removeAt(index);
    invalidate();
    return true;
}

void CColorTextStatic::RemoveAllSegments()
{
    m_segments.clear();
    invalidate();
}

void CColorTextStatic::SetBackground(const QColor& colour)
{
    m_background = colour;
    invalidate();
}

QColor CColorTextStatic::background() const
{
    return m_background.isValid() ? m_background : palette().color(QPalette::Button);
}

int CColorTextStatic::textWidth() const
{
    ensureStrip();
    return m_textWidth;
}

QList<int> CColorTextStatic::segmentOffsets() const
{
    ensureStrip();
    return m_offsets;
}

QFont CColorTextStatic::segmentFont(const QFont& base, int height, const TextSegment& segment)
{
    QFont font(base);
    font.setBold(segment.isBold());
    font.setItalic(segment.isItalic());
    font.setUnderline(segment.isUnderline());
    font.setStyleStrategy(QFont::PreferQuality);
    if (height > 0) {
        // The line height of a font is larger than its pixel size: scale so that it fits.
        font.setPixelSize(height);
        const int lineHeight = QFontMetrics(font).height();
        if (lineHeight > height)
            font.setPixelSize(qMax(1, height * height / lineHeight));
    }
    return font;
}

QImage CColorTextStatic::renderLine(const QList<TextSegment>& segments, const QFont& base,
                                    int height, const QColor& background, qreal devicePixelRatio,
                                    QList<int>* offsets)
{
    QList<QFont> fonts;
    QList<int> widths;
    int total = 0;
    for (const TextSegment& segment : segments) {
        fonts.append(segmentFont(base, height, segment));
        widths.append(QFontMetrics(fonts.last()).horizontalAdvance(segment.text()));
        if (offsets)
            offsets->append(total);
        total += widths.last();
    }
    QImage image(QSize(qMax(total, 1), qMax(height, 1)) * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    int x = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TextSegment& segment = segments.at(i);
        const QRect cell(x, 0, widths.at(i), height);
        painter.fillRect(cell, segment.hasOwnBackground() ? segment.background() : background);
        painter.setFont(fonts.at(i));
        painter.setPen(segment.colour());
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         segment.text());
        x += widths.at(i);
    }
    return image;
}

void CColorTextStatic::paintEvent(QPaintEvent* event)
{
    ensureStrip();
    QPainter painter(this);
    painter.fillRect(event->rect(), background());
    if (!m_segments.isEmpty())
        painter.drawPixmap(lineOrigin(), 0, m_strip);
}

void CColorTextStatic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void CColorTextStatic::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        invalidate();
}

void CColorTextStatic::invalidate()
{
    // The text is painted, not held by a label: screen readers (and the desktop tests) read
    // it through the accessible name.
    QString text;
    for (const TextSegment& segment : std::as_const(m_segments))
        text += segment.text();
    if (accessibleName() != text)
        setAccessibleName(text);
    m_dirty = true;
    contentChanged();
    update();
}

void CColorTextStatic::ensureStrip() const
{
    if (!m_dirty && qFuzzyCompare(m_strip.devicePixelRatio(), devicePixelRatioF()))
        return;
    m_offsets.clear();
    const QImage line =
        renderLine(m_segments, font(), height(), background(), devicePixelRatioF(), &m_offsets);
    m_textWidth = m_segments.isEmpty() ? 0 : qRound(line.width() / line.devicePixelRatio());
    m_strip = QPixmap::fromImage(line);
    m_dirty = false;
}
