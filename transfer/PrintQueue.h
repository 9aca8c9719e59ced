#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QList>
#include <QObject>
#include <QString>

// Reports waiting to be printed, one page each, printed strictly one at a
// time in the order queued. It keeps the records a page is rendered from,
// not the page images: the page is rendered when it is handed to the
// printer, so a long batch holds one image at most. A batch lasts from its
// first page until as many pages as were queued have been printed; its
// counts then return to 0. Pages the printer could not print are told once,
// when their batch ends, not page by page.
class PrintQueue : public QObject {
    Q_OBJECT
public:
    explicit PrintQueue(QObject *parent = nullptr);

    void addTask(const SubjectInfo &subject, const TestInfo &test);
    // The printer's answer for the page it was given.
    void pageFinished(bool ok, const QString &err);
    void setRunning(bool run);
    // Drops the waiting pages; a page already with the printer still prints
    // but no longer counts.
    void cancel();

    bool isRunning() const { return running; }
    bool isPrinting() const { return inFlight; }
    int waitingCount() const { return waiting.size(); }
    int printedCount() const { return printed; }
    int total() const { return batchTotal; }

signals:
    void signal_printRangeChanged(int rangeMax);
    void signal_printValueChanged(int value);
    // Render this page and hand it to the printer.
    void signal_printPage(SubjectInfo subject, TestInfo test);
    // The batch has ended (or was cancelled) with pages not printed; err is
    // the printer's answer for the first of them.
    void signal_batchFailed(int notPrinted, QString err);

private:
    struct Page {
        SubjectInfo subject;
        TestInfo test;
    };

    void sendHead();
    void endBatch();

    QList<Page> waiting;
    QString inFlightNumber;
    bool inFlight = false;
    bool inFlightCancelled = false;
    bool running = true;
    int printed = 0;
    int batchTotal = 0;
    int failed = 0;
    QString firstError;
};
