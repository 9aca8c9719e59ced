// Loaded into a running tonvela next to the operator probe (which logs in
// and, with TONVELA_PROBE_STAY=1, leaves the main window open), it takes a
// device into use as an operator does: the device selection opened from the
// main window, the device the station found there added under the name the
// add page proposes, and the link it then starts used. Steering:
//   TONVELA_DEVICE_ROAD=oae: the screener's records are fetched once
//     (oae_rows.txt: number and the four results of each listed row).
//   TONVELA_DEVICE_ROAD=audiometer: a test is started for the one subject
//     listed; once it is live (live.txt) the probe waits for the file
//     finish.go in its output folder, then stores the test (stored.txt).
// Output in TONVELA_PROBE_OUT: road.txt (one line per step reached:
// "found <what the device row shows>", "added", then "received" or
// "stored"), pictures found.png, add_device.png and road_end.png. The
// program is then ended; a step that never comes ends it after two minutes
// with road.txt telling how far it got.

#include "../../shell/HandedFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QAbstractButton *shownButton(QWidget *root, const char *name)
{
    if (!root)
        return nullptr;
    for (auto *button : root->findChildren<QAbstractButton *>(QLatin1String(name)))
        if (button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

QWidget *shownWidget(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == QLatin1String(name))
            return top;
        for (QWidget *w : top->findChildren<QWidget *>(QLatin1String(name)))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

// Clicked from the event loop: a button that opens a dialog runs it there.
void clickLater(QAbstractButton *button)
{
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

QString labelTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text().simplified();
    return texts.join(QLatin1Char(' '));
}

} // namespace

class DeviceProbe : public QObject {
    Q_OBJECT

public:
    DeviceProbe() : out(env("TONVELA_PROBE_OUT")), oae(env("TONVELA_DEVICE_ROAD") == "oae")
    {
        connect(&timer, &QTimer::timeout, this, &DeviceProbe::tick);
        timer.start(200);
        clock.start();
    }

private:
    enum Step {
        OpenDevices,
        WaitFound,
        WaitAddPage,
        WaitAdded,
        WaitReceiveReady,
        WaitReceived,
        WaitChooser,
        WaitConfirm,
        WaitLive,
        WaitGo,
        WaitStored,
        Done
    };

    // The test may read these while the station runs: each appears whole.
    void append(const QString &file, const QString &line)
    {
        HandedFile::append(out.filePath(file), (line + QLatin1Char('\n')).toUtf8());
    }

    // A picture not written whole is left out, so the test that keeps it fails.
    void picture(QWidget *w, const QString &file)
    {
        const QString path = out.filePath(file);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!w || !w->grab().save(&buffer, "PNG") || !HandedFile::write(path, png)) {
            QFile::remove(path);
            qWarning("device probe: %s not written", qPrintable(path));
        }
    }

    QWidget *mainWindow() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("NMainDialog") && top->isVisible())
                return top;
        return nullptr;
    }

    void finish()
    {
        step = Done;
        picture(mainWindow(), QStringLiteral("road_end.png"));
        if (QAbstractButton *exit = shownButton(mainWindow(), "btnExitApp"))
            clickLater(exit);
        else
            QCoreApplication::quit();
    }

    void tick()
    {
        if (step == Done)
            return;
        if (clock.elapsed() > 120000) {
            append(QStringLiteral("road.txt"), QStringLiteral("stopped at step %1").arg(step));
            finish();
            return;
        }
        QWidget *main = mainWindow();
        if (!main)
            return;
        switch (step) {
        case OpenDevices:
            // The login's first search runs as the main window opens.
            if (QAbstractButton *devices = shownButton(main, "btnSelectDev")) {
                clickLater(devices);
                step = WaitFound;
            }
            break;
        case WaitFound:
            if (QWidget *list = shownWidget("NDeviceMsg"))
                for (QWidget *row : list->findChildren<QWidget *>(QStringLiteral("NItemDeviceInfo")))
                    if (QAbstractButton *add = shownButton(row, "btnAddDevice")) {
                        append(QStringLiteral("road.txt"), QStringLiteral("found ") + labelTexts(row));
                        picture(list->window(), QStringLiteral("found.png"));
                        clickLater(add);
                        step = WaitAddPage;
                        return;
                    }
            break;
        case WaitAddPage:
            if (QWidget *page = shownWidget("NAddDevicePage"))
                if (QAbstractButton *add = shownButton(page, "btnAdd")) {
                    picture(page->window(), QStringLiteral("add_device.png"));
                    clickLater(add);
                    step = WaitAdded;
                }
            break;
        case WaitAdded:
            // The added device is put in use and the selection closes.
            if (!shownWidget("NDeviceMsg") && !shownWidget("NAddDevicePage")) {
                append(QStringLiteral("road.txt"), QStringLiteral("added"));
                step = oae ? WaitReceiveReady : WaitChooser;
            }
            break;
        case WaitReceiveReady: {
            // Linked once the screener's clock is shown.
            auto *clock = main->findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
            QAbstractButton *receive = shownButton(main, "btnRecv");
            if (receive && clock && clock->isVisible() && !clock->text().isEmpty()) {
                clickLater(receive);
                step = WaitReceived;
                ticks = 0;
            }
            break;
        }
        case WaitReceived: {
            // The button is disabled while the records come.
            QAbstractButton *receive = shownButton(main, "btnRecv");
            QList<QWidget *> rows;
            for (QWidget *row : main->findChildren<QWidget *>(QStringLiteral("NItemOAERecvInfo")))
                if (row->isVisible())
                    rows << row;
            if (!receive)
                busySeen = true;
            ++ticks;
            if ((receive && (busySeen || (!rows.isEmpty() && ticks > 10))) || ticks > 300) {
                std::sort(rows.begin(), rows.end(),
                          [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
                for (QWidget *row : qAsConst(rows))
                    append(QStringLiteral("oae_rows.txt"), rowFields(row));
                append(QStringLiteral("road.txt"), QStringLiteral("received"));
                finish();
            }
            break;
        }
        case WaitChooser:
            // The listed subject's own button, not the page's "add and start".
            for (QWidget *row : main->findChildren<QWidget *>(QStringLiteral("NItemSubjectInfo")))
                if (QAbstractButton *start = row->isVisible() ? shownButton(row, "btnStartTest") : nullptr) {
                    clickLater(start);
                    step = WaitConfirm;
                    return;
                }
            break;
        case WaitConfirm:
            if (QWidget *confirm = shownWidget("NEditSubjectPage"))
                if (QAbstractButton *ok = shownButton(confirm, "btnOk")) {
                    clickLater(ok);
                    step = WaitLive;
                }
            break;
        case WaitLive:
            if (shownButton(main, "btnFinish") && !shownWidget("NEditSubjectPage")) {
                append(QStringLiteral("live.txt"), QStringLiteral("live"));
                step = WaitGo;
            }
            break;
        case WaitGo:
            if (QFile::exists(out.filePath(QStringLiteral("finish.go")))) {
                if (QAbstractButton *store = shownButton(main, "btnFinish")) {
                    clickLater(store);
                    step = WaitStored;
                }
            }
            break;
        case WaitStored:
            if (!shownButton(main, "btnFinish")) {
                append(QStringLiteral("road.txt"), QStringLiteral("stored"));
                finish();
            }
            break;
        case Done:
            break;
        }
    }

    static QString rowFields(QWidget *row)
    {
        QStringList fields;
        for (const char *name : {"labelTestNum", "labelTEL", "labelTER", "labelDPL", "labelDPR"}) {
            auto *label = row->findChild<QLabel *>(QLatin1String(name));
            fields << (label ? label->text() : QString());
        }
        return fields.join(QLatin1Char('\t'));
    }

    QDir out;
    bool oae;
    QTimer timer;
    QElapsedTimer clock;
    Step step = OpenDevices;
    int ticks = 0;
    bool busySeen = false;
};

class DeviceProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "deviceprobe.json")

public:
    QObject *create(const QString &, const QString &) override { return new DeviceProbe; }
};

#include "DeviceProbe.moc"
