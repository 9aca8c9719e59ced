/*
 * Holds the decisions and texts for receiving OAE records, apart from any window: which record
 * times and device clocks are acceptable, what the delete question says, and how a record becomes
 * the subject, test and file name used for output. The functions keep no state; besides their
 * arguments they read the shared device names and the installed translations.
 */
#include "oae/OAERecvRules.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>

namespace {

// Qt reads hh as 24-hour when no AP marker is present, so "202001021405" is 14:05 and is displayed
// as "2020-01-02 14:05".
const QString ClockFormat = QStringLiteral("yyyyMMddhhmm");

QString tr(const char *text)
{
    return QCoreApplication::translate("NOAERecvMsg", text);
}

} // namespace

bool isReceivableRecord(const OAEDataInfo &record)
{
    // The whole text must match, so a time with seconds or an impossible date is refused.
    return QDateTime::fromString(record.recordTime, QStringLiteral("yyyy-MM-dd HH:mm")).isValid();
}

QString oaeClockDisplayText(const QString &clock)
{
    const QDateTime d = QDateTime::fromString(clock, ClockFormat);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

bool oaeClockIsOff(const QString &clock, const QDate &programDate)
{
    const QDateTime d = QDateTime::fromString(clock, ClockFormat);
    // Only the day counts: a clock hours wrong on the right date passes, while an unreadable one
    // is off.
    return !d.isValid() || d.date() != programDate;
}

// n is the number in the question, m the matched records named on a second line, which is left out
// at 0. Languages other than zh and en get an empty text.
QString oaeDeleteQuestion(const QString &language, int n, int m)
{
    if (language == QLatin1String("zh")) {
        QString text = QStringLiteral("%1 %2 %3?")
                           .arg(QStringLiteral("是否删除"), QString::number(n),
                                QStringLiteral("条缓存记录"));
        if (m > 0)
            text += QStringLiteral("\n(其中 ") + QString::number(m) +
                    QStringLiteral(" 条已匹配记录无法被删除)");
        return text;
    }
    if (language == QLatin1String("en")) {
        QString text = QStringLiteral("%1 %2 %3?")
                           .arg(QStringLiteral("Whether to delete"), QString::number(n),
                                QStringLiteral("piece cache record."));
        if (m > 0)
            text += QLatin1Char('\n') + tr("(There are ") + QString::number(m) +
                    tr(" piece matched record cannot be deleted)");
        return text;
    }
    return QString();
}

QString oaeDeviceName(const QString &deviceSN)
{
    // An unknown device is shown by its serial number.
    return AppGlobals::devices.value(deviceSN, deviceSN);
}

// Only the remark is filled, and oaeReportFileName can use it to name the file of an unmatched
// record.
SubjectInfo unmatchedRecordSubject(const QString &deviceSN, const QString &recordId)
{
    SubjectInfo subject;
    subject.remark = QLatin1Char('[') + oaeDeviceName(deviceSN) + QStringLiteral("]:") + recordId;
    return subject;
}

TestInfo oaeOutputTest(const OAEDataInfo &record, const QString &deviceSN,
                       const QString &testDoctor, const QString &testDoctorName)
{
    TestInfo test;
    test.testNumber = record.testNumber;
    test.testDateTime = record.recordTime;
    test.testDevSN = deviceSN;
    test.testDevCategroy = 'C';
    test.subType = 0;
    test.testData = record.toText();
    test.testDoctor = testDoctor;
    test.testDoctorName = testDoctorName;
    return test;
}

QString oaeReportFileName(bool matched, const QString &reportFileName, const QString &remark,
                          const QString &testFileName)
{
    // Names come from device data and subject fields: no part may lead out
    // of the folder.
    return matched ? sanitizeFileName(reportFileName)
                   : sanitizeFileName(remark + QLatin1Char('_') + testFileName);
}

QString matchedSubjectText(const SubjectInfo &subject, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // Builds the line around any given name, so the same separators and fields are measured with
    // and without it.
    const auto withGivenName = [&subject](const QString &given) {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(shownStart(subject.subjectNum), joinFullName(shownStart(subject.lastName), given),
                 subject.sexText, subject.ageText());
    };
    const QString given = shownStart(subject.name);
    const QString whole = withGivenName(given);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // The given name is shortened first, to keep the sex and age at the end readable: if the rest
    // needs 150 of 200 px, it gets 50. When not even an ellipsis fits there, the whole line is cut
    // at its end.
    const int room = width - metrics.horizontalAdvance(withGivenName(QString()));
    if (room >= metrics.horizontalAdvance(QChar(0x2026)))
        return withGivenName(metrics.elidedText(given, Qt::ElideRight, room));
    return metrics.elidedText(whole, Qt::ElideRight, width);
}
