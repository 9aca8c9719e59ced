#pragma once

#include "../audiometry/ChartTestSupport.h"
#include "../device/DeviceTestSupport.h"
#include "../nControls/NControlsTestSupport.h"
#include "common/AppGlobals.h"
#include "common/SettingsFiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

// A station folder of its own with audiometer.ini at its seeded defaults.
class PureToneHome {
public:
    PureToneHome()
    {
        AppGlobals::appDir = dir.path() + QLatin1Char('/');
        AppGlobals::configDir = dir.filePath(QStringLiteral("config")) + QLatin1Char('/');
        QDir().mkpath(AppGlobals::configDir);
        writeAudiometerIniDefaults();
    }
    QString iniPath() const { return AppGlobals::configDir + QStringLiteral("audiometer.ini"); }
    void setTestKey(const QString &key, const QVariant &value) const
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("Test/") + key, value);
    }

    QTemporaryDir dir;
};

// A page of the given size, shown as the operator would see it.
template <class Page> std::unique_ptr<Page> shownPage(const QSize &size)
{
    auto page = std::make_unique<Page>();
    page->resize(size);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        qWarning("the page was never shown");
    return page;
}

// Answers the next modal dialog (a refusal, a notice) once it runs and
// appends its visible texts, joined by " | "; the dialog is accepted.
inline void answerNextModal(QStringList *texts, int triesLeft = 1000)
{
    QTimer::singleShot(10, [texts, triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0)
                answerNextModal(texts, triesLeft - 1);
            return;
        }
        QStringList shown;
        for (QLabel *label : modal->findChildren<QLabel *>())
            if (label->isVisibleTo(modal) && !label->text().isEmpty())
                shown << label->text();
        texts->append(shown.join(QStringLiteral(" | ")));
        QMetaObject::invokeMethod(modal, "accept");
    });
}

// Closes every modal dialog that runs while it lives and counts them; for
// tests that expect none. Its timer goes with it, so nothing is left behind.
class ModalCounter {
public:
    ModalCounter()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++count;
                QMetaObject::invokeMethod(modal, "reject");
            }
        });
        timer.start();
    }
    int count = 0;

private:
    QTimer timer;
};
