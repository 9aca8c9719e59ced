#pragma once

#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <functional>

// The steps of a tour, one a tick of a timer. A step that runs a dialog of
// its own (a notice) keeps the next one waiting until it has returned. A
// step whose window is not there yet (a loaded machine) asks with ready()
// to run again at the next tick, for a while; then it goes on and its
// checks speak.
class TourSteps {
public:
    using Step = std::function<void()>;

    bool ready(bool condition)
    {
        if (condition || ++attempts > MaxAttempts)
            return true;
        again = true;
        return false;
    }
    // How often the current step has asked to run again.
    int tries() const { return attempts; }

    // Runs the steps from the event loop the caller starts.
    void start(const QList<Step> &list, int intervalMs)
    {
        steps = list;
        auto *ticker = new QTimer(QCoreApplication::instance());
        QObject::connect(ticker, &QTimer::timeout, [this] { tick(); });
        ticker->start(intervalMs);
    }

private:
    void tick()
    {
        if (inStep || next >= steps.size())
            return;
        inStep = true;
        again = false;
        steps.at(next)();
        if (!again) {
            ++next;
            attempts = 0;
        }
        inStep = false;
    }

    static constexpr int MaxAttempts = 40;
    QList<Step> steps;
    int next = 0;
    bool inStep = false;
    bool again = false;
    int attempts = 0;
};
