/*
 * Hands out the head page when the queue runs and no page is in flight. addTask(), setRunning()
 * and pageFinished() can each trigger that, so the next page waits until pageFinished() answers
 * for the current one. Cancelling leaves the page in flight and only marks its answer as not to be
 * counted.
 */
#include "transfer/PrintQueue.h"

PrintQueue::PrintQueue(QObject *parent) : QObject(parent) {}

void PrintQueue::addTask(const SubjectInfo &subject, const TestInfo &test)
{
    // A cancelled page still at the printer does not stop its test from being queued again.
    if (inFlight && !inFlightCancelled && inFlightNumber == test.testNumber)
        return;
    for (const Page &p : waiting)
        if (p.test.testNumber == test.testNumber)
            return;
    ++batchTotal;
    emit signal_printRangeChanged(batchTotal);
    waiting << Page{subject, test};
    if (!inFlight && running)
        sendHead();
}

void PrintQueue::sendHead()
{
    const Page page = waiting.takeFirst();
    inFlight = true;
    inFlightCancelled = false;
    inFlightNumber = page.test.testNumber;
    emit signal_printPage(page.subject, page.test);
}

void PrintQueue::pageFinished(bool ok, const QString &err)
{
    if (!inFlight)
        return;
    inFlight = false;
    inFlightNumber.clear();
    if (inFlightCancelled) {
        inFlightCancelled = false;
    } else {
        // A failed page also counts as printed below, or the batch would not reach its total. Only
        // the first error is kept.
        if (!ok && failed++ == 0)
            firstError = err;
        ++printed;
        emit signal_printValueChanged(printed);
        if (printed >= batchTotal)
            endBatch();
    }
    if (!waiting.isEmpty() && running)
        sendHead();
}

// Resuming never hands the printer a page it still has, so no page prints
// twice.
void PrintQueue::setRunning(bool run)
{
    running = run;
    if (running && !inFlight && !waiting.isEmpty())
        sendHead();
}

void PrintQueue::cancel()
{
    waiting.clear();
    if (inFlight)
        inFlightCancelled = true;
    endBatch();
}

void PrintQueue::endBatch()
{
    printed = 0;
    batchTotal = 0;
    emit signal_printRangeChanged(0);
    if (failed > 0) {
        // Copied and cleared before the signal, so a slot called directly finds the failure count
        // back at 0.
        const int notPrinted = failed;
        const QString err = firstError;
        failed = 0;
        firstError.clear();
        emit signal_batchFailed(notPrinted, err);
    }
}
