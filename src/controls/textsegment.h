#pragma once

#include <QColor>
#include <QString>

// One run of text of a coloured static or ticker, with its own colour, style and background.
// An invalid background means "the control's background".
class TextSegment
{
public:
    enum Style : quint32
    {
        Bold = 1u << 24,
        Italic = 1u << 25,
        Underline = 1u << 26,
    };

    TextSegment() = default;
    explicit TextSegment(const QString& text, const QColor& colour = Qt::black,
                         const QColor& background = QColor());

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // Setting the colour keeps the style bits.
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour) { m_colour = colour.isValid() ? colour : Qt::black; }

    // Text colour in the low 24 bits (red in the low byte), the style flags above it.
    quint32 attributes() const;

    bool isBold() const { return m_style & Bold; }
    bool isItalic() const { return m_style & Italic; }
    bool isUnderline() const { return m_style & Underline; }
    void setBold(bool on) { setStyle(Bold, on); }
    void setItalic(bool on) { setStyle(Italic, on); }
    void setUnderline(bool on) { setStyle(Underline, on); }

    QColor background() const { return m_background; }
    bool hasOwnBackground() const { return m_background.isValid(); }
    void setBackground(const QColor& background) { m_background = background; }

    bool operator==(const TextSegment& other) const = default;

private:
    void setStyle(quint32 bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }

    QString m_text;
    QColor m_colour = Qt::black;
    quint32 m_style = 0;
    QColor m_background;
};
