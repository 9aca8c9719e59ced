#pragma once

#include <QRegularExpression>

// What the subject editor lets the operator type into each field. The
// editor puts a validator with the field's rule on its line edit; the rules
// are kept here so they can be checked without a window.
enum class SubjectField {
    Number,
    LastName,
    Name,
    Phone,
    Identity,
    Address,
    Allergy,
    AgeYears,
    AgeMonths,
    AgeDays,
};

QRegularExpression subjectFieldRule(SubjectField field);

// True when the whole text matches the field's rule.
bool isAcceptedSubjectText(SubjectField field, const QString &text);
