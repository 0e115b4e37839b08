#include "textsegment.h"

TextSegment::TextSegment(const QString& text, const QColor& colour, const QColor& background)
    : m_text(text), m_background(background)
{
    setColour(colour);
}

quint32 TextSegment::attributes() const
{
    const auto rgb = static_cast<quint32>(m_colour.red()) |
                     (static_cast<quint32>(m_colour.green()) << 8) |
                     (static_cast<quint32>(m_colour.blue()) << 16);
    return rgb | m_style;
}
