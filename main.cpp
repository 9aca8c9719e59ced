#include "common/AppGlobals.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void applyLanguage(QApplication &app, QTranslator &translator)
{
    QSettings system(AppGlobals::configDir + QStringLiteral("system.ini"), QSettings::IniFormat);
    AppGlobals::language = system.value(QStringLiteral("Display/Language")).toInt() == 1
                               ? QStringLiteral("en")
                               : QStringLiteral("zh");
    if (AppGlobals::language == QLatin1String("en") &&
        translator.load(QStringLiteral(":/tonvela_en.qm")))
        app.installTranslator(&translator);
}

void applyStyleSheet(QApplication &app)
{
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initAppPaths();
    QTranslator translator;
    applyLanguage(app, translator);
    applyStyleSheet(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("tonvela"));
    window.setProperty("BG", QStringLiteral("white"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QObject::tr("听力测试工作站"), &window));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
