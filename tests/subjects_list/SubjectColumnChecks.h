#pragma once

#include "nControls/NItemSubjectInfo.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

// The columns of a subject list, left to right, as a row and the heads above
// it show them; what a test looks for when long values meet the columns.
namespace SubjectColumnChecks {

inline const QStringList &rowColumns()
{
    static const QStringList names = {
        "checkBox",      "labelNumber",  "labelName",      "labelSex",          "labelAge",
        "labelPhone",    "labelIDentity", "labelAllergy",  "labelTestTimes",    "labelLastTestDate",
        "btnStartTest",  "btnDetail"};
    return names;
}

inline const QStringList &headColumns()
{
    static const QStringList names = {
        "checkAll", "labelNumber", "labelName", "label",   "label_10", "labelTitlePhone",
        "labelTitleIdentity", "labelTitleAllergy", "label_14", "label_15", "frame_2"};
    return names;
}

// Shown columns of holder (by object name, left to right) that are drawn
// over the one before them or run past holder's right edge.
inline QStringList columnsDrawnOver(const QWidget *holder, const QStringList &names)
{
    QStringList found;
    QString before;
    int beforeRight = -1;
    for (const QString &name : names) {
        const QWidget *w = holder->findChild<QWidget *>(name);
        if (!w || !w->isVisibleTo(holder) || w->width() <= 0)
            continue;
        const int left = w->mapTo(holder, QPoint()).x();
        const int right = left + w->width();
        if (left < beforeRight)
            found << QStringLiteral("%1 (%2..%3) over %4 (..%5)")
                         .arg(name).arg(left).arg(right).arg(before).arg(beforeRight);
        if (right > holder->width())
            found << QStringLiteral("%1 ends at %2, past %3").arg(name).arg(right)
                         .arg(holder->width());
        before = name;
        beforeRight = right;
    }
    return found;
}

inline QLabel *numberOf(NItemSubjectInfo *row)
{
    return row->findChild<QLabel *>(QStringLiteral("labelNumber"));
}

inline QLabel *nameOf(NItemSubjectInfo *row)
{
    return row->findChild<QLabel *>(QStringLiteral("labelName"));
}

// A value wider than its column shows elided with the whole value in the
// tool tip; one that fits shows whole, without a tool tip.
inline QString shownAs(QLabel *label, const QString &whole)
{
    if (label->text() == whole)
        return label->toolTip().isEmpty() ? QStringLiteral("whole")
                                          : QStringLiteral("whole, with a tool tip");
    if (!label->text().endsWith(QChar(0x2026)))
        return QStringLiteral("cut: ") + label->text();
    return label->toolTip().contains(whole) ? QStringLiteral("elided")
                                            : QStringLiteral("elided, tool tip: ") + label->toolTip();
}

} // namespace SubjectColumnChecks
