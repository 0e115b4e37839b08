#include <QApplication>
#include <QMainWindow>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(u"Mirelu多媒体定时播放系统"_s);
    window.setMinimumSize(840, 680);
    window.show();
    return app.exec();
}
