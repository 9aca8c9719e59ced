#include "subjects/SubjectFieldRules.h"

namespace {

struct FieldRule {
    SubjectField field;
    const char *pattern;
};

// Subject numbers are printed on barcodes and cards: letters of any script,
// digits, underscore, plus and minus. Names, addresses and allergies take
// anything but quotes. The phone rule is written without a nested
// repetition so that a long refused text cannot make the matcher backtrack
// for seconds.
const FieldRule kRules[] = {
    {SubjectField::Number, "^[\\w+-]+$"},
    {SubjectField::LastName, "^[^'\"]+$"},
    {SubjectField::Name, "^[^'\"]+$"},
    {SubjectField::Phone, "^[\\d_\\-\\+]+$"},
    {SubjectField::Identity, "\\d{15}(\\d\\d[0-9xX])?"},
    {SubjectField::Address, "^[^'\"]+$"},
    {SubjectField::Allergy, "^[^'\"]+$"},
    {SubjectField::AgeYears, "^[0-9]\\d{0,2}$"},
    {SubjectField::AgeMonths, "^([0-9]|1[0-1])$"},
    {SubjectField::AgeDays, "^([0-9]|[1-2][0-9]|3[0-1])$"},
};

} // namespace

QRegularExpression subjectFieldRule(SubjectField field)
{
    for (const FieldRule &rule : kRules) {
        if (rule.field == field)
            return QRegularExpression(QString::fromLatin1(rule.pattern),
                                      QRegularExpression::UseUnicodePropertiesOption);
    }
    return QRegularExpression();
}

bool isAcceptedSubjectText(SubjectField field, const QString &text)
{
    const QRegularExpression rule = subjectFieldRule(field);
    const QRegularExpressionMatch m =
        rule.match(text, 0, QRegularExpression::NormalMatch,
                   QRegularExpression::AnchoredMatchOption);
    return m.hasMatch() && m.capturedLength() == text.size();
}
