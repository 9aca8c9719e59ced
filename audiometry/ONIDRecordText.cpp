/*
 * Turns an evaluated record into one line of text and back. Writing splits the pure-tone text into
 * its two ears; reading takes the fields apart and rebuilds the record from the raw points.
 */
#include "audiometry/ONIDRecordText.h"

namespace {

// Also divides the two ears in a pure-tone text. A record puts ")(" there instead, so splitting
// the stored text at "}{" yields whole records.
const QString RecordSeparator = QStringLiteral("}{");
const QString PartSeparator = QStringLiteral(")(");

} // namespace

QString ONIDRecordFields::pureToneText() const
{
    return leftPoints + RecordSeparator + rightPoints;
}

QString onidRecordText(const ONIDTestRecord &record, const QString &dataDesc,
                       const QString &pureToneText)
{
    // "a}{b" gives at = 1, left "a" and right "b"; without a separator the whole text is the left
    // ear.
    const int at = pureToneText.indexOf(RecordSeparator);
    const QString left = at < 0 ? pureToneText : pureToneText.left(at);
    const QString right = at < 0 ? QString() : pureToneText.mid(at + RecordSeparator.size());
    const QString digit =
        record.modelDigit ? QString::fromLocal8Bit(&record.modelDigit, 1) : QString();
    // One pass, so a "%" inside a value is never taken for a placeholder.
    return QStringLiteral("%1|%2|%3|%4|%5|%6)(%7)(%8")
        .arg(record.testNumber, record.testTime, digit, QString::number(record.age),
             record.isMale ? QStringLiteral("1") : QStringLiteral("0"), dataDesc, left, right);
}

ONIDRecordFields parseOnidRecordText(const QString &recordText)
{
    const QStringList parts = recordText.split(PartSeparator);
    // value() returns an empty string past the end, so a short text gives age 0 and isMale false
    // instead of failing.
    const QStringList head = parts.value(0).split(QLatin1Char('|'));
    ONIDRecordFields fields;
    fields.testNumber = head.value(0);
    fields.testTime = head.value(1);
    const QByteArray digit = head.value(2).toLocal8Bit();
    fields.modelDigit = digit.isEmpty() ? char(0) : digit.at(0);
    fields.age = head.value(3).toInt();
    fields.isMale = head.value(4) == QLatin1String("1");
    fields.dataDesc = head.value(5);
    fields.leftPoints = parts.value(1);
    fields.rightPoints = parts.value(2);
    return fields;
}

ONIDTestRecord onidRecordFromText(int index, const QString &recordText)
{
    const ONIDRecordFields fields = parseOnidRecordText(recordText);
    ONIDTestRecord record;
    // Keep this order: filling the thresholds uses the model digit for points without response,
    // and sex and age group to correct air values.
    record.setTestInfo(index, fields.testNumber, fields.testTime, fields.modelDigit);
    record.setAgeSex(fields.age, fields.isMale);
    record.setPureToneData(fields.pureToneText());
    return record;
}

QStringList splitOnidDataText(const QString &testData, bool keepEmptyParts)
{
    // An empty text gives one empty part when parts are kept, and an empty list otherwise.
    return testData.split(RecordSeparator,
                          keepEmptyParts ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
}
