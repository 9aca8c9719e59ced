#pragma once

// Waiting for the miniatures of the report layout pages, which are rebuilt
// a moment after the last change.

#include "reportcfg/ReportCfgSupport.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

// The bound of every wait for a miniature: generous, as a loaded machine
// may give a test a small part of the time.
constexpr int PreviewWaitMs = 30000;

// True when no miniature of page waits to be rebuilt: each is rebuilt by a
// single-shot timer of the preview delay that a change (re)starts.
inline bool previewSettled(const QWidget *page)
{
    for (const QTimer *timer : page->findChildren<QTimer *>())
        if (timer->isSingleShot() && timer->interval() == ReportCfgSupport::PreviewDelayMs
            && timer->isActive())
            return false;
    return true;
}

// Waits until every miniature of page asked for so far has been rebuilt;
// false when that takes longer than the bound.
inline bool previewSettles(const QWidget *page)
{
    return QTest::qWaitFor([page] { return previewSettled(page); }, PreviewWaitMs);
}

// Makes the rebuild of page's miniatures a mark that every notice of a
// change has shown: the pages post what they tell of a change before they
// ask for the miniature, and Qt fires a coarse timer up to a twentieth
// early; made precise, the rebuild comes after every notice a change
// posted, also one posted as late as the preview delay. For the page's
// changes from now on.
inline void rebuildPreviewAfterNotices(QWidget *page)
{
    for (QTimer *timer : page->findChildren<QTimer *>())
        if (timer->isSingleShot() && timer->interval() == ReportCfgSupport::PreviewDelayMs)
            timer->setTimerType(Qt::PreciseTimer);
}
