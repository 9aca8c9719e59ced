#pragma once

#include "common/AppGlobals.h"
#include "nControls/MainWindowWidget.h"
#include "nControls/PictureChecks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// The station's look and language for widget tests: the application style
// sheet, and for "en" the English translation, as start-up installs them.
inline void useStationLanguage(const QString &language)
{
    static QTranslator *translator = nullptr;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    AppGlobals::language = language;
    if (language == QLatin1String("en")) {
        translator = new QTranslator;
        QVERIFY(translator->load(QStringLiteral(":/tonvela_en.qm")));
        QCoreApplication::installTranslator(translator);
    }
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// A plain widget standing in as the main window, with some content so the
// dark cover shows over something.
class StandInMainWindow : public QWidget {
public:
    explicit StandInMainWindow(const QSize &size = QSize(1000, 700))
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(QStringLiteral("#EEF1F6")));
        setPalette(p);
        auto *layout = new QVBoxLayout(this);
        auto *text = new QLabel(QStringLiteral("通维乐 · Tonvela — stand-in main window"), this);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("font-size: 40px; color: #178FBD;"));
        layout->addWidget(text);
        setMainWindowWidget(this);
    }
    ~StandInMainWindow() override { setMainWindowWidget(nullptr); }
};

// Saves a picture for a person to look at into the test output folder. A
// picture that is not saved fails the test and gives no path: a file left
// there by an earlier run must not pass for this one.
inline QString saveTestPicture(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        QTest::qFail(qPrintable(QStringLiteral("picture not saved: ") + path), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

inline QString saveTestPicture(QWidget *widget, const QString &name)
{
    return saveTestPicture(widget->grab().toImage(), name);
}

// The warnings Qt logged since captureWarnings(), for a test that looks for
// one, such as connectSlotsByName's "No matching signal" for a handler left
// unbound. Called from initTestCase: the test runner installs its own
// handler when it starts, and every message still reaches it.
inline QStringList &capturedWarnings()
{
    static QStringList warnings;
    return warnings;
}

inline void captureWarnings()
{
    static QtMessageHandler runnerHandler = nullptr;
    static bool capturing = false;
    if (capturing)
        return;
    capturing = true;
    runnerHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg)
                capturedWarnings().append(text);
            if (runnerHandler)
                runnerHandler(type, context, text);
        });
}

// Runs action once the dialog's event loop is running.
inline void whenRunning(const std::function<void()> &action)
{
    QTimer::singleShot(0, action);
}

// Whether the page onPage waits for showed. A caller checks it after the
// step that should show the page, so a page that never came fails the test
// instead of letting the step pass for doing nothing. The wait ends with the
// visit: a page of a later test never meets this test's action.
class PageVisit {
public:
    bool happened() const { return *seen; }

private:
    friend PageVisit onPage(const char *, std::function<void(QWidget *)>);
    std::shared_ptr<bool> seen = std::make_shared<bool>(false);
};

namespace detail {
inline void lookForPage(const char *className, std::function<void(QWidget *)> action,
                        std::weak_ptr<bool> visit, int triesLeft)
{
    QTimer::singleShot(50, [className, action, visit, triesLeft] {
        const std::shared_ptr<bool> seen = visit.lock();
        if (!seen)
            return;
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->inherits(className) && w->isVisible()) {
                *seen = true;
                action(w);
                return;
            }
        }
        if (triesLeft > 0) {
            lookForPage(className, action, visit, triesLeft - 1);
            return;
        }
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
}
} // namespace detail

// Runs action on the first visible widget of the class once it shows (a
// modal loop is then running); gives up after ten seconds and closes any
// modal dialog left over, so a missing page fails instead of hanging.
[[nodiscard]] inline PageVisit onPage(const char *className,
                                      std::function<void(QWidget *)> action)
{
    PageVisit visit;
    detail::lookForPage(className, std::move(action), visit.seen, 200);
    return visit;
}

// The station's main window is a QDialog: its push buttons are auto-default,
// and Qt's default-button bookkeeping of that window reaches the buttons of
// every page laid over it. Holds one button that opens whatever the test
// gives it, clicked with the mouse as an operator does (so it takes the
// keyboard focus when its policy allows).
class StandInMainDialog : public QDialog {
public:
    explicit StandInMainDialog(const QSize &size = QSize(1000, 700))
    {
        resize(size);
        opener = new QPushButton(QStringLiteral("打开"), this);
        opener->move(20, 20);
        setMainWindowWidget(this);
    }
    ~StandInMainDialog() override { setMainWindowWidget(nullptr); }

    // Shows the window and gives it the keys, as a window manager would.
    bool showActive()
    {
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }

    // Clicks the opener with the mouse; open runs inside the click, as a
    // slot of the clicked button does.
    void openWithMouse(const std::function<void()> &open)
    {
        const QMetaObject::Connection c = QObject::connect(opener, &QPushButton::clicked, open);
        QTest::mouseClick(opener, Qt::LeftButton);
        QObject::disconnect(c);
    }

    QPushButton *opener;
};
