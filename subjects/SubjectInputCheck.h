#pragma once

#include <QDate>
#include <QString>

class SubjectInfo;

// What stops a subject from being saved; the editor marks the field and
// shows the message.
enum class SubjectInputFault {
    None,
    EmptyNumber,
    EmptyLastName,
    EmptyName,
    NoBirthday,       // not a date, or no age given where one is needed
    BirthdayTooEarly, // before 1 January 1900
    BirthdayInFuture, // after today
};

// The checks in the order the editor reports them. An audiometer subject
// needs an age in years: its birthday may not be today, which is what a new
// subject starts with.
SubjectInputFault checkSubjectInput(const SubjectInfo &subject, char category,
                                    bool ageYearsEmpty, const QDate &today);

// The operator's message for a fault, translated in the editor's context.
QString subjectInputFaultText(SubjectInputFault fault);

// The earliest birthday the station accepts.
QDate earliestBirthday();
