#pragma once

#include "../audiometry/ChartTestSupport.h"
#include "common/AppGlobals.h"
#include "common/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// A configuration folder of its own for the widgets that read audiometer.ini.
class OnidHome {
public:
    OnidHome()
    {
        AppGlobals::appDir = dir.path() + QLatin1Char('/');
        AppGlobals::configDir = dir.filePath(QStringLiteral("config")) + QLatin1Char('/');
        QDir().mkpath(AppGlobals::configDir);
    }
    void setKey(const QString &key, const QVariant &value) const
    {
        SettingsFile ini(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
        ini.setValue(key, value);
    }

    QTemporaryDir dir;
};

// Saves what the widget paints for a person to look at; a picture that is
// not saved fails the test.
inline QImage saveShot(QWidget *widget, const QString &name)
{
    // Lay out what changed, as the event loop would before painting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    const QString path = QDir(testOutputDir()).filePath(name);
    if (!image.save(path))
        QTest::qFail(qPrintable(QStringLiteral("picture not saved: ") + path), __FILE__, __LINE__);
    return image;
}
