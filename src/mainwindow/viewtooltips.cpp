#include "viewtooltips.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QWidget>

ViewToolTips::ViewToolTips(QObject* parent) : QObject(parent), m_tip(new QLabel)
{
    m_tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_tip->setObjectName(QStringLiteral("viewToolTip"));
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setWordWrap(true);
    m_tip->setMaximumWidth(kMaxWidth);
    m_tip->setMargin(2);
    m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette palette = m_tip->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    m_tip->setPalette(palette);
    m_tip->setAutoFillBackground(true);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &ViewToolTips::show);
}

ViewToolTips::~ViewToolTips()
{
    delete m_tip;
}

void ViewToolTips::addTool(QWidget* control, const QString& text)
{
    m_texts.insert(control, text);
    control->installEventFilter(this);
    control->setAccessibleDescription(text);
}

bool ViewToolTips::isShowing() const
{
    return m_tip->isVisible();
}

bool ViewToolTips::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !m_texts.contains(control))
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        m_current = control;
        m_delay.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        if (m_current == control)
            hide();
        break;
    case QEvent::ToolTip:
        return true; // the platform's own tip would show a second one
    default:
        break;
    }
    return false;
}

void ViewToolTips::show()
{
    if (!m_current || !m_current->isVisible())
        return;
    const QString text = m_texts.value(m_current);
    m_tip->setText(text);
    // A word-wrapped label picks a narrow width of its own; the tip takes the width its text
    // needs, up to the maximum, and wraps only beyond it.
    const int chrome = 2 * (m_tip->margin() + m_tip->frameWidth());
    const int wanted = m_tip->fontMetrics().horizontalAdvance(text) + chrome + 1;
    const int width = std::min(kMaxWidth, wanted);
    m_tip->resize(width, m_tip->heightForWidth(width));
    m_tip->move(QCursor::pos() + QPoint(0, 20));
    m_tip->show();
}

void ViewToolTips::hide()
{
    m_delay.stop();
    m_tip->hide();
    m_current = nullptr;
}
