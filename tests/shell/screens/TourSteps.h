#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

// The steps of a tour, one a tick of a timer. A step that runs a dialog of
// its own (a notice) keeps the next one waiting until it has returned. A
// step that needs a state (a window shown, the keys in a field) asks with
// ready() and runs again at the next tick until the state holds. A state
// that does not come within a generous deadline (a loaded machine is slow,
// not that slow) fails the tour: the failure names the step and the state,
// and the tour ends.
class TourSteps {
public:
    using Step = std::function<void()>;

    bool ready(bool condition, const QString &what = QString())
    {
        if (condition)
            return true;
        if (!waiting.isValid())
            waiting.start();
        if (waiting.elapsed() > DeadlineMs) {
            stop(QStringLiteral("step %1 waited %2 s for %3")
                     .arg(next + 1)
                     .arg(DeadlineMs / 1000)
                     .arg(what.isEmpty() ? QStringLiteral("its state") : what));
            return false;
        }
        again = true;
        return false;
    }
    // A key pressed where the keys are, from the event loop (what it submits
    // may open a dialog of its own); with nothing to take it the tour fails.
    void keyLater(Qt::Key key)
    {
        QTimer::singleShot(0, [this, key] {
            if (QWidget *focused = QApplication::focusWidget())
                QTest::keyClick(focused, key);
            else
                failed << QStringLiteral("nothing had the keys for key %1").arg(int(key));
        });
    }

    // How often the current step has asked to run again.
    int tries() const { return attempts; }

    // Runs the steps from the event loop the caller starts; finished runs
    // after the last step, or at once when the tour fails.
    void start(const QList<Step> &list, int intervalMs, const std::function<void()> &finished)
    {
        steps = list;
        done = finished;
        ticker = new QTimer(QCoreApplication::instance());
        QObject::connect(ticker, &QTimer::timeout, [this] { tick(); });
        ticker->start(intervalMs);
    }

    // What went wrong: a state that never came.
    QStringList failures() const { return failed; }

private:
    void tick()
    {
        if (inStep || stopped)
            return;
        if (next >= steps.size()) {
            stop(QString());
            return;
        }
        inStep = true;
        again = false;
        steps.at(next)();
        if (!again && !stopped) {
            ++next;
            attempts = 0;
            waiting.invalidate();
        } else {
            ++attempts;
        }
        inStep = false;
    }

    void stop(const QString &failure)
    {
        if (!failure.isEmpty())
            failed << failure;
        if (stopped)
            return;
        stopped = true;
        ticker->stop();
        if (done)
            QTimer::singleShot(0, done);
    }

    static constexpr int DeadlineMs = 60000;
    QList<Step> steps;
    std::function<void()> done;
    QTimer *ticker = nullptr;
    QElapsedTimer waiting;
    QStringList failed;
    int next = 0;
    bool inStep = false;
    bool again = false;
    bool stopped = false;
    int attempts = 0;
};

// The visible widget of the name in any window: several pages may use one
// object name (btnExport).
template <class T = QWidget> T *find(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (T *w : top->findChildren<T *>(QLatin1String(name)))
            if (w->isVisible())
                return w;
    return nullptr;
}

// The keys are inside the visible page of the class.
inline bool keysIn(const char *page)
{
    QWidget *shown = find(page);
    QWidget *focused = QApplication::focusWidget();
    return shown && focused && shown->isAncestorOf(focused);
}

// An operator's click: the button takes the keyboard focus where its policy
// allows. Sent from the event loop, not from the step, so that the dialog it
// opens runs while the next steps look at it. A missing button is a fault.
inline void mouseClickLater(QAbstractButton *button, const QString &name, QStringList &faults)
{
    if (!button) {
        faults << QStringLiteral("no button %1 to click").arg(name);
        return;
    }
    QPointer<QAbstractButton> target(button);
    QTimer::singleShot(0, [target] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
    });
}
