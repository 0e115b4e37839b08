// A reference for the idle cost of the main window: a bare Qt window of the main window's
// size that repaints itself on a timer, nothing else.
// usage: tavolet-bare-window <interval-ms>
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow final : public QWidget
{
public:
    explicit BareWindow(int interval)
    {
        setWindowTitle(QStringLiteral("bare-window-%1ms").arg(interval));
        resize(840, 680);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_timer.start(interval);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(202, 225, 243));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_frame));
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int interval = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    BareWindow window(interval);
    window.show();
    return app.exec();
}
