/*
 * Builds the XML report of a stored noise-deafness test. The stored text is split into records;
 * each complete one becomes a Test element with its thresholds, and the same parsed records then
 * go to NONIDCalculation, whose results fill the Total element. A record left out of the list is
 * therefore left out of the totals too.
 */
#include "reports/ReportXml.h"

#include "audiometry/NONIDCalculation.h"
#include "audiometry/ONIDRecordText.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "reports/ReportXmlElement.h"

namespace {

// Indexed by the same f as the columns of ONIDTestRecord::thresholds, so the order here must
// follow the order of the stored values or they land under the wrong frequency.
const char *const ThresholdLabels[ONIDFreqCount] = {"500", "1000", "2000", "3000", "4000", "6000"};

// Left air, left bone, right air, right bone, six frequencies each.
void appendThresholds(ReportXmlElement &parent, const ONIDTestRecord &record)
{
    for (int row = 0; row < ONIDRowCount; ++row) {
        const bool isLeft = row == ONIDLeftAir || row == ONIDLeftBone;
        const bool isBone = row == ONIDLeftBone || row == ONIDRightBone;
        for (int f = 0; f < ONIDFreqCount; ++f)
            appendThresholdElement(parent, isBone, isLeft, QLatin1String(ThresholdLabels[f]),
                                   record.thresholds[row][f]);
    }
}

// A record needs its field part with at least five fields and both ear
// parts (which may be empty); a shorter, damaged record is left out.
bool isCompleteRecord(const QString &recordText)
{
    // split keeps empty parts, so "a|b|c|d|e)()(" gives three parts and five fields and passes
    // with both ears empty, while "a|b|c|d|e)(x" gives two parts and is dropped.
    const QStringList parts = recordText.split(QStringLiteral(")("));
    return parts.size() >= 3 && parts.at(0).split(QLatin1Char('|')).size() >= 5;
}

} // namespace

QByteArray onidReportXmlBytes(const SubjectInfo &subject, const TestInfo &test, bool utf8)
{
    ReportXmlElement report(QStringLiteral("Report"));
    report.setAttribute(QStringLiteral("Id"), test.testNumber);
    report.setAttribute(QStringLiteral("Type"), QStringLiteral("ONID"));
    appendPatientInfo(report, subject, test);

    ReportXmlElement &testList = report.appendChild(QStringLiteral("TestList"));
    QList<ONIDTestRecord> records;
    for (const QString &recordText : splitOnidDataText(test.testData, false)) {
        if (!isCompleteRecord(recordText))
            continue;
        // Every record is numbered 1: receiving systems read Seq so.
        const ONIDTestRecord record = onidRecordFromText(1, recordText);
        // Kept for the calculation below, which needs all records together.
        records << record;
        ReportXmlElement &element = testList.appendChild(QStringLiteral("Test"));
        element.setAttribute(QStringLiteral("Seq"), QStringLiteral("1"));
        element.setAttribute(QStringLiteral("TestNumber"), record.testNumber);
        element.setAttribute(QStringLiteral("TestDate"), record.testTime);
        appendThresholds(element, record);
    }

    ReportXmlElement &total = report.appendChild(QStringLiteral("Total"));
    NONIDCalculation calculation;
    // The calculation takes its input first, then calculate must run before hasTotal and the
    // result texts are read.
    calculation.setTests(records);
    calculation.calculate();
    // Without a total the Total element is still written, but with no children, so the document
    // keeps its outline.
    if (calculation.hasTotal()) {
        appendThresholds(total, calculation.totalRecord());
        const QString side = QStringLiteral("side");
        const QString L = QStringLiteral("L"), R = QStringLiteral("R");
        appendTextElement(total, QStringLiteral("BHFTA"), calculation.bhftaText());
        appendTextElement(total, QStringLiteral("MTWV"), calculation.mtwvLeftText(), side, L);
        appendTextElement(total, QStringLiteral("MTWV"), calculation.mtwvRightText(), side, R);
        appendTextElement(total, QStringLiteral("HFreqAvg"), calculation.hfaLeftText(), side, L);
        appendTextElement(total, QStringLiteral("HFreqAvg"), calculation.hfaRightText(), side, R);
        appendTextElement(total, QStringLiteral("SFreqAvg"), calculation.sfaLeftText(), side, L);
        appendTextElement(total, QStringLiteral("SFreqAvg"), calculation.sfaRightText(), side, R);
    }

    ReportXmlElement &info = report.appendChild(QStringLiteral("ReportInfo"));
    appendTextElement(info, QStringLiteral("TestDate"), test.testDateTime);
    appendTextElement(info, QStringLiteral("TestedDoctor"), test.testDoctorName);
    appendTextElement(info, QStringLiteral("DiagnosticResults"), test.diagnosis);
    // The codec chosen here also goes into the XML declaration, so the declared encoding and the
    // bytes agree.
    return report.toDocument(utf8 ? "UTF-8" : "GB18030");
}
