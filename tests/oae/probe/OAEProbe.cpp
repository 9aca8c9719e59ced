// Loaded into a running tonvela next to the operator probe (which logs in
// and, with TONVELA_PROBE_STAY=1, leaves the main window open), it drives
// the OAE receive page of an OAE login. Steering:
//   TONVELA_OAE_PORT, TONVELA_OAE_SN: a screener on that port answered the
//     search; a stored device is then put in use, and the page fetches its
//     records once.
//   without them the page is only read (the cache after a restart).
// Output in TONVELA_PROBE_OUT: oae_rows.txt (one line per listed row:
// device, number, time, four results and, when matched, the subject), oae_clock.txt (shown clock
// and its style class), oae_page.png. The program is then ended.

#include "../../shell/HandedFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QTimer>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QString labelText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

class OAEProbe : public QObject {
    Q_OBJECT

public:
    OAEProbe() : out(env("TONVELA_PROBE_OUT"))
    {
        connect(&timer, &QTimer::timeout, this, &OAEProbe::tick);
        timer.start(200);
    }

private:
    enum Step { FindPage, Connect, WaitConnected, Receive, WaitRows, Record, Done };

    QWidget *mainWindow() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("NMainDialog") && top->isVisible())
                return top;
        return nullptr;
    }

    QWidget *deviceMsg() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("NDeviceMsg"))
                return top;
        return nullptr;
    }

    // Each file the test reads appears whole.
    void write(const QString &file, const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += (line + QLatin1Char('\n')).toUtf8();
        HandedFile::write(out.filePath(file), bytes);
    }

    // A picture not written whole is left out, so the test that keeps it fails.
    void savePicture(const QString &file)
    {
        const QString path = out.filePath(file);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!page->window()->grab().save(&buffer, "PNG") || !HandedFile::write(path, png)) {
            QFile::remove(path);
            qWarning("OAE probe: %s not written", qPrintable(path));
        }
    }

    QList<QWidget *> listedRows() const
    {
        QList<QWidget *> rows;
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("NItemOAERecvInfo")))
            if (w->isVisible())
                rows << w;
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return rows;
    }

    // A notice or a message box is up (over the main window they are child
    // dialogs, which are not always the active modal widget).
    bool dialogShown() const
    {
        if (QApplication::activeModalWidget())
            return true;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (const char *name : {"NDialog", "NTimedDialog"})
                for (QWidget *w : top->findChildren<QWidget *>(QLatin1String(name)))
                    if (w->isVisible())
                        return true;
        return false;
    }

    void tick()
    {
        // Notices and boxes run their own loops; the operator probe answers
        // the boxes. Wait them out.
        if (dialogShown())
            return;
        ++ticks;
        switch (step) {
        case FindPage:
            if (QWidget *main = mainWindow()) {
                page = main->findChild<QWidget *>(QStringLiteral("NOAERecvMsg"));
                if (page && page->isVisible())
                    step = env("TONVELA_OAE_PORT").isEmpty() ? Record : Connect;
            }
            break;
        case Connect:
            if (QWidget *devices = deviceMsg()) {
                QMetaObject::invokeMethod(devices, "onSearchResult", Q_ARG(char, 'C'),
                                          Q_ARG(QString, env("TONVELA_OAE_PORT")),
                                          Q_ARG(bool, true), Q_ARG(QString, QString()),
                                          Q_ARG(QString, env("TONVELA_OAE_SN")));
                step = WaitConnected;
                ticks = 0;
            }
            break;
        case WaitConnected: {
            auto *recv = page->findChild<QAbstractButton *>(QStringLiteral("btnRecv"));
            auto *clock = page->findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
            // Connected, and the first clock report arrived.
            if (recv->isEnabled() && clock->isVisible() && clock->text() != "2020-01-02 12:35")
                step = Receive;
            else if (ticks > 100)
                step = Record;
            break;
        }
        case Receive:
            page->findChild<QAbstractButton *>(QStringLiteral("btnRecv"))->click();
            step = WaitRows;
            ticks = 0;
            break;
        case WaitRows:
            if (page->findChild<QAbstractButton *>(QStringLiteral("btnRecv"))->isEnabled() ||
                ticks > 100)
                step = Record;
            break;
        case Record: {
            QStringList lines;
            for (QWidget *row : listedRows()) {
                QStringList fields;
                for (const char *name : {"labelTestDev", "labelTestNum", "labelTestTime",
                                         "labelTEL", "labelTER", "labelDPL", "labelDPR"})
                    fields << labelText(row, name);
                auto *subject = row->findChild<QAbstractButton *>(QStringLiteral("btnSubjectInfo"));
                if (subject && subject->isVisible())
                    fields << subject->text();
                lines << fields.join(QLatin1Char('\t'));
            }
            write(QStringLiteral("oae_rows.txt"), lines);
            auto *clock = page->findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
            write(QStringLiteral("oae_clock.txt"),
                  {clock->isVisible() ? clock->text() : QString(),
                   clock->property("Text").toString()});
            savePicture(QStringLiteral("oae_page.png"));
            step = Done;
            if (QWidget *main = mainWindow())
                if (auto *exit = main->findChild<QAbstractButton *>(QStringLiteral("btnExitApp")))
                    exit->click();
            break;
        }
        case Done:
            break;
        }
    }

    QDir out;
    QTimer timer;
    Step step = FindPage;
    QWidget *page = nullptr;
    int ticks = 0;
};

class OAEProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "oaeprobe.json")

public:
    QObject *create(const QString &, const QString &) override { return new OAEProbe; }
};

#include "OAEProbe.moc"
