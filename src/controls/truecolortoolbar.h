#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QToolBar>

#include <functional>

// A toolbar whose button pictures come from full-colour strips: one strip for the normal and
// one for the hot (hovered) state, a button every buttonWidth pixels, the colour of the strip's
// bottom-left pixel transparent.
class CTrueColorToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CTrueColorToolBar(const QString& title, QWidget* parent = nullptr);

    // Adds the button of a command. prompt holds the status-line text, a newline and the
    // tooltip. A command without a handler shows disabled.
    QAction* addCommand(int commandId, const QString& prompt, std::function<void()> handler = {});
    QAction* commandAction(int commandId) const;

    // Loads the normal, hot and (unless 0) disabled pictures from the strips with these
    // resource numbers; stops at the first that cannot be loaded and returns false.
    bool SetTrueColorImages(int buttonWidth, int normalBitmap, int hotBitmap, int disabledBitmap);

    // Resource path of the strip with the given number.
    static QString stripPath(int bitmap, bool doubleDensity = false);
    // The colour that a strip treats as transparent: its bottom-left pixel.
    static QRgb maskColour(const QImage& strip);
    // The strip cut into buttonWidth-wide pictures with the mask colour made transparent.
    static QList<QImage> sliceStrip(const QImage& strip, int buttonWidth);

private:
    // Kept as pixmaps, which the buttons' icons share, so that each picture is held once.
    struct Pictures
    {
        QList<QPixmap> normal;
        QList<QPixmap> dense;
    };
    bool loadPictures(int buttonWidth, int bitmap, Pictures* out) const;
    void applyIcons();

    Pictures m_normal;
    Pictures m_hot;
    Pictures m_disabled;
};
