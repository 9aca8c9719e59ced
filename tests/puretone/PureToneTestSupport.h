#pragma once

#include "../audiometry/ChartTestSupport.h"
#include "../device/DeviceTestSupport.h"
#include "../nControls/NControlsTestSupport.h"
#include "audiometry/NAudiogram.h"
#include "common/AppGlobals.h"
#include "common/SettingsFiles.h"
#include "common/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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
        SettingsFile ini(iniPath());
        ini.setValue(QStringLiteral("Test/") + key, value);
    }

    QTemporaryDir dir;
};

// For each audiogram on a page, right ear first, whether marks in the ear's
// colour are drawn inside its plot frame (the ear's badge lies outside it).
inline QList<bool> earMarksDrawn(QWidget *page)
{
    const QImage picture = page->grab().toImage();
    QList<bool> drawn;
    QList<NAudiogram *> charts = page->findChildren<NAudiogram *>();
    std::stable_sort(charts.begin(), charts.end(),
                     [](NAudiogram *a, NAudiogram *b) { return !a->isLeftEar() && b->isLeftEar(); });
    for (NAudiogram *chart : charts) {
        if (!chart->isVisibleTo(page))
            continue;
        const QRect frame = chart->scene().paths().frame.boundingRect().toAlignedRect();
        const QRect plot(chart->mapTo(page, frame.topLeft()), frame.size());
        int marks = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int ear = chart->isLeftEar() ? c.blue() - c.red() : c.red() - c.blue();
                marks += ear > 100 && c.green() < 100;
            }
        drawn << (marks > 20);
    }
    return drawn;
}

// A page of the given size, shown as the operator would see it. A page that
// never shows fails the test: nothing checked on it would mean anything.
template <class Page> std::unique_ptr<Page> shownPage(const QSize &size)
{
    auto page = std::make_unique<Page>();
    page->resize(size);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        QTest::qFail("the page was never shown", __FILE__, __LINE__);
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
