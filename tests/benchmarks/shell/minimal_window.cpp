// The yardstick of the start-up benchmark: a Qt Widgets program that shows
// one window with the text given as its argument ("tonvela" without one).
// The probe ends it once the window is exposed.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("tonvela"));
    window.resize(460, 400);
    window.show();
    return app.exec();
}
