#include "linkstatic.h"

#include "productinfo.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

CLinkStatic::CLinkStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setToolTip(url());
    resizeToText();
}

void CLinkStatic::SetURL(const QString& target)
{
    m_target = target;
    if (text().isEmpty())
        setText(target);
    setToolTip(url());
    resizeToText();
}

QString CLinkStatic::url() const
{
    return m_target.isEmpty() ? text() : m_target;
}

void CLinkStatic::SetUnderline(int mode)
{
    if (mode == m_underline)
        return;
    m_underline = mode;
    update();
}

QColor CLinkStatic::currentColour() const
{
    if (m_over)
        return m_hoverColour;
    return m_visited ? m_visitedColour : m_linkColour;
}

void CLinkStatic::setVisited(bool visited)
{
    m_visited = visited;
    update();
}

QString CLinkStatic::errorText(int code)
{
    switch (code) {
    case 0:
        return u"The operating system is out\nof memory or resources."_s;
    case 2:
        return u"The specified file was not found."_s;
    case 3:
        return u"The specified path was not found."_s;
    case 5:
        return u"The operating system denied\naccess to the specified file."_s;
    case 8:
        return u"There was not enough memory to complete the operation."_s;
    case 11:
        return u"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."_s;
    case 26:
        return u"A sharing violation occurred. "_s;
    case 27:
        return u"The filename association is\nincomplete or invalid."_s;
    case 28:
        return u"The DDE transaction could not\nbe completed because the request timed out."_s;
    case 29:
        return u"The DDE transaction failed."_s;
    case 30:
        return u"The DDE transaction could not\nbe completed because other DDE transactions\n"
               u"were being processed."_s;
    case 31:
        return u"There is no application associated\nwith the given filename extension."_s;
    case 32:
        return u"The specified dynamic-link library was not found."_s;
    default:
        return u"Unknown Error (%1) occurred."_s.arg(code);
    }
}

void CLinkStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // The underline is drawn by hand: a Song face puts its own underline below its
    // descent, where the control's box would cut it off.
    QFont face = drawingFont();
    const bool underline = face.underline();
    face.setUnderline(false);
    painter.setFont(face);
    painter.setPen(currentColour());
    QRect drawn;
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text(),
                     &drawn);
    if (!underline || drawn.isEmpty())
        return;
    const QFontMetrics metrics(face);
    const int width = qMax(1, metrics.lineWidth());
    const int y =
        qMin(drawn.top() + metrics.ascent() + metrics.underlinePos(), rect().bottom() - width + 1);
    painter.fillRect(QRect(drawn.left(), y, drawn.width(), width), currentColour());
}

void CLinkStatic::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    enter();
}

void CLinkStatic::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    leave();
}

void CLinkStatic::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    enter();
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_over = false;
    m_hoverTimer.stop();
    update();
    // The desktop is asked from the event loop, so the click returns at once.
    QTimer::singleShot(0, this, &CLinkStatic::openTarget);
}

void CLinkStatic::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hoverTimer.timerId()) {
        QLabel::timerEvent(event);
        return;
    }
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        leave();
}

QFont CLinkStatic::drawingFont() const
{
    QFont result = font();
    result.setUnderline(m_underline == UnderlineAlways ||
                        (m_underline == UnderlineHover && m_over));
    return result;
}

void CLinkStatic::enter()
{
    if (m_over)
        return;
    m_over = true;
    m_hoverTimer.start(100, this);
    update();
}

void CLinkStatic::leave()
{
    m_hoverTimer.stop();
    if (!m_over)
        return;
    m_over = false;
    update();
}

void CLinkStatic::resizeToText()
{
    if (!m_autoSize)
        return;
    QFont underlined = font();
    underlined.setUnderline(true);
    const QFontMetrics metrics(underlined);
    const QMargins margins = contentsMargins();
    const QSize wanted(metrics.horizontalAdvance(text()) + margins.left() + margins.right() + 1,
                       metrics.height() + margins.top() + margins.bottom());
    QRect box = geometry();
    const Qt::Alignment align = alignment();
    const QPoint centre = box.center();
    const int right = box.right();
    box.setSize(wanted);
    if (align & Qt::AlignVCenter)
        box.moveTop(centre.y() - wanted.height() / 2);
    if (align & Qt::AlignHCenter)
        box.moveLeft(centre.x() - wanted.width() / 2);
    else if (align & Qt::AlignRight)
        box.moveRight(right);
    setGeometry(box);
}

void CLinkStatic::openTarget()
{
    const QUrl target = TargetUrl(url());
    const bool ok = m_opener && m_opener(target);
    if (ok) {
        setVisited(true);
    } else {
        QApplication::beep();
        // Without an answer from the desktop, the likeliest cause is named: a missing file, or
        // nothing registered for the kind of address.
        const bool missingFile = target.isLocalFile() && !QFileInfo::exists(target.toLocalFile());
        QPointer<CLinkStatic> self(this);
        QMessageBox::warning(this, ProductInfo::messageCaption(),
                             u"Unable to open hyperlink:\n\n"_s + errorText(missingFile ? 2 : 31));
        if (!self)
            return;
    }
    emit openFinished(ok);
}
