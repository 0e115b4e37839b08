#pragma once

#include "textsegment.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

// A one-line static text made of segments, each drawn in its own colour, style and background,
// side by side from the left edge. The line is rendered once into a strip whenever its content
// or height changes; painting only copies from the strip.
class CColorTextStatic : public QWidget
{
    Q_OBJECT

public:
    explicit CColorTextStatic(QWidget* parent = nullptr);

    // Replaces the segment at index, or appends at index == count. Refuses a negative index, one
    // past the end and an empty text.
    virtual bool SetSegment(int index, const TextSegment& segment);
    // A copy; outside the range an empty black segment with the default background.
    virtual TextSegment GetSegment(int index) const;
    virtual bool AddSegment(const QString& text, const QColor& colour,
                            const QColor& background = QColor());
    virtual bool AddSegment(const TextSegment& segment);
    virtual bool RemoveSegment(int index);
    virtual void RemoveAllSegments();

    int segmentCount() const { return static_cast<int>(m_segments.size()); }

    // An invalid colour means the system's button-face colour.
    void SetBackground(const QColor& colour);
    QColor background() const;

    // Width of the whole line and the x of each segment relative to the line's start.
    int textWidth() const;
    QList<int> segmentOffsets() const;

    // The font of one segment: the base font with the segment's style, sized so that its line
    // height fills the given height.
    static QFont segmentFont(const QFont& base, int height, const TextSegment& segment);
    // The whole line as an image of the given height; offsets receives each segment's x.
    static QImage renderLine(const QList<TextSegment>& segments, const QFont& base, int height,
                             const QColor& background, qreal devicePixelRatio = 1.0,
                             QList<int>* offsets = nullptr);

protected:
    // Client x at which the line starts.
    virtual int lineOrigin() const { return 0; }
    virtual void contentChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void invalidate();
    void ensureStrip() const;

    QList<TextSegment> m_segments;
    QColor m_background;
    mutable bool m_dirty = true;
    mutable QPixmap m_strip;
    mutable QList<int> m_offsets;
    mutable int m_textWidth = 0;
};
