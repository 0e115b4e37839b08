#pragma once

#include <QColor>
#include <QHeaderView>
#include <QStringList>

// The task list's header: every item is painted with a vertical gradient that darkens by a
// fixed step per pixel row, the titles in a font and colour of their own, and the height is
// the platform's height scaled by a factor.
class CHeaderCtrlCl final : public QHeaderView
{
    Q_OBJECT
public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    // Called by the list for every inserted column; code "0" left, "1" centred, "2" right.
    void appendColumn(const QString& title, QChar alignmentCode);

    void setHeightFactor(double factor);
    void setTitleFont(int height, int width);
    void setTextColour(const QColor& colour);

    double heightFactor() const { return m_heightFactor; }
    const QString& alignmentCodes() const { return m_alignmentCodes; }
    // Alignment code of a column; "1" (centred) for a column without one.
    QChar alignmentCode(int column) const;
    QFont titleFont() const;

    // Colour of the pixel row k below an item's top edge.
    static QColor gradientColour(const QColor& start, int step, int k);
    static void paintGradient(QPainter& painter, const QRect& rect, const QColor& start, int step);
    static Qt::Alignment alignmentFor(QChar code);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_titles;
    QString m_alignmentCodes;
    QColor m_gradientStart{171, 199, 235};
    int m_gradientStep = 8;
    double m_heightFactor = 1.0;
    int m_fontHeight = 15;
    int m_fontWidth = 0;
    QColor m_textColour{0, 0, 0};
};
