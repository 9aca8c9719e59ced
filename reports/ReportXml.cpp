#include "reports/ReportXml.h"

#include "audiometry/AudiometryTables.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/OAEDataInfo.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "reports/ReportSettings.h"
#include "reports/ReportXmlElement.h"

#include <QBuffer>

namespace {

// The buffer has no parent and is not opened: the caller opens it before reading and deletes it
// afterwards.
QBuffer *closedBuffer(const QByteArray &bytes)
{
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    return buffer;
}

// One stored measurement. freqIndex is a position in the audiogram's frequency table, not a value
// in Hz; freqAt turns it into one. flag is read through isPointResponse and isPointMasked.
struct PurePoint {
    int kind = 0;
    int freqIndex = 0;
    int value = 0;
    int flag = 0;
};

// A point as the audiometry pages write it: four decimal numbers. A damaged
// entry (too few fields, a frequency outside the audiogram) is left out.
bool parsePoint(const QString &text, PurePoint *point)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < 4)
        return false;
    // toInt gives 0 for a field that is not a number, so the field count and the frequency range
    // alone decide whether an entry is kept.
    point->kind = fields.at(0).toInt();
    point->freqIndex = fields.at(1).toInt();
    point->value = fields.at(2).toInt();
    point->flag = fields.at(3).toInt();
    // The index is later handed to freqAt, so a point outside the table must not get past here.
    return point->freqIndex >= 0 && point->freqIndex < AudiogramFreqCount;
}

// Keeps the points in stored order. For example "0,2,30,1|1,3" gives one point with kind 0, index
// 2, value 30 and flag 1; the second entry has two fields and is dropped.
QVector<PurePoint> earPoints(const QString &part)
{
    QVector<PurePoint> points;
    for (const QString &entry : part.split(QLatin1Char('|'))) {
        PurePoint point;
        if (parsePoint(entry, &point))
            points << point;
    }
    return points;
}

// An unknown kind gives an empty text, so the point is still written, with an empty Type
// attribute.
QString pointType(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Air");
    case 1:
        return QStringLiteral("Bone");
    case 2:
        return QStringLiteral("SPK");
    default:
        return QString();
    }
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("y") : QStringLiteral("n");
}

const char *codecName(bool utf8)
{
    return utf8 ? "UTF-8" : "GB18030";
}

} // namespace

void appendTextElement(ReportXmlElement &parent, const QString &tag, const QString &text,
                       const QString &attrName, const QString &attrValue)
{
    ReportXmlElement &element = parent.appendChild(tag);
    if (!attrName.isEmpty())
        element.setAttribute(attrName, attrValue);
    // Set even when the text is empty: the element then has a start and an end tag with nothing
    // between, and a reader finds every expected name.
    element.setText(text);
}

void appendPatientInfo(ReportXmlElement &report, const SubjectInfo &subject,
                       const TestInfo &test)
{
    ReportXmlElement &info = report.appendChild(QStringLiteral("PatientInfo"));
    // The order of the rows is the order of the elements in the document. Age is worked out for
    // the date of the test, so a report made years later still shows the same age.
    const QString rows[][2] = {
        {QStringLiteral("Id"), subject.subjectNum},
        {QStringLiteral("LastName"), subject.lastName},
        {QStringLiteral("Name"), subject.name},
        {QStringLiteral("Sex"), subject.isMale() ? QStringLiteral("male") : QStringLiteral("female")},
        {QStringLiteral("BirthDay"), subject.birthdayText()},
        {QStringLiteral("Age"), subject.ageTextAt(testDateKey(test.testDateTime))},
        {QStringLiteral("Phone"), subject.phone},
        {QStringLiteral("Addr"), subject.addr},
        {QStringLiteral("IDNumber"), subject.identity},
        {QStringLiteral("Allergy"), subject.allergy},
        {QStringLiteral("Remark"), subject.remark}};
    for (const auto &row : rows)
        appendTextElement(info, row[0], row[1]);
}

namespace {

void appendPointFormElement(ReportXmlElement &parent, int kind, bool isLeft, int freqIndex,
                            bool response, bool masked, int value)
{
    // The frequency is part of the element name: a left bone point at 1000 Hz with value 35
    // becomes F1000 with Type Bone, Side L and the text 35.
    ReportXmlElement &point =
        parent.appendChild(QStringLiteral("F") + QString::number(freqAt(freqIndex)));
    point.setAttribute(QStringLiteral("Type"), pointType(kind));
    point.setAttribute(QStringLiteral("Side"), isLeft ? QStringLiteral("L") : QStringLiteral("R"));
    point.setAttribute(QStringLiteral("Res"), yesNo(response));
    point.setAttribute(QStringLiteral("NBN"), yesNo(masked));
    point.setText(QString::number(value));
}

} // namespace

void appendPureTonePointElement(ReportXmlElement &parent, int kind, bool isLeft, int freqIndex,
                                bool response, bool masked, int value)
{
    // The list form carries no Side or Type, because the list element that holds the entry already
    // names the ear and the kind; isLeft is not used for it.
    if (kind != -1) {
        appendPointFormElement(parent, kind, isLeft, freqIndex, response, masked, value);
        return;
    }
    ReportXmlElement &entry =
        parent.appendChild(QString::number(freqAt(freqIndex)) + QStringLiteral("Hz"));
    // A response without masking gives "Response,no-Mask"; no response with masking gives
    // "no-Response,Mask".
    entry.setAttribute(QStringLiteral("State"),
                       QStringLiteral("%1Response,%2Mask")
                           .arg(response ? QString() : QStringLiteral("no-"),
                                masked ? QString() : QStringLiteral("no-")));
    entry.setText(QString::number(value));
}

void appendEmptyPointElement(ReportXmlElement &parent, int freqIndex)
{
    ReportXmlElement &entry =
        parent.appendChild(QString::number(freqAt(freqIndex)) + QStringLiteral("Hz"));
    // Marks a frequency that has no point. No text is set, so it cannot be mistaken for a measured
    // value of 0.
    entry.setAttribute(QStringLiteral("State"), QStringLiteral("NULL"));
}

void appendPureTonePoints(const QStringList &ears, ReportXmlElement &testData)
{
    for (int ear = 0; ear < 2; ++ear) {
        // The first part is the left ear, the second the right. value gives an empty text for a
        // missing part, so data holding one ear is read without going out of range.
        const QString part = ears.value(ear);
        if (part.isEmpty())
            continue;
        // Every point is a point element, whatever kind its text holds: a
        // stored kind of -1 is no list entry here.
        for (const PurePoint &p : earPoints(part))
            appendPointFormElement(testData, p.kind, ear == 0, p.freqIndex,
                                   isPointResponse(p.flag), isPointMasked(p.flag), p.value);
    }
}

// Writes an air and a bone list for each ear that has data. In each list next holds the lowest
// frequency index not yet written; the frequencies skipped before a point, and those left after
// the last one, get empty entries. With air points at index 1 and 3 the list gets empty 0, point
// 1, empty 2 and point 3, then empty entries from 4 up to AudiogramLowFreqCount.
void appendPureToneLists(const QStringList &ears, ReportXmlElement &testData)
{
    for (int ear = 0; ear < 2; ++ear) {
        const QString part = ears.value(ear);
        if (part.isEmpty())
            continue;
        const QString side = ear == 0 ? QStringLiteral("L") : QStringLiteral("R");
        // Both lists are made even when the ear has points of one kind; the other list then holds
        // empty entries alone.
        ReportXmlElement &air = testData.appendChild(QStringLiteral("Air ") + side + QStringLiteral(" Test"));
        ReportXmlElement &bone = testData.appendChild(QStringLiteral("Bone ") + side + QStringLiteral(" Test"));
        // The pointers stay valid while more children are added, since a parent keeps each child
        // in its own allocation. The position in the array is the point's kind.
        ReportXmlElement *lists[2] = {&air, &bone};
        int next[2] = {0, 0};
        for (const PurePoint &p : earPoints(part)) {
            // kind indexes both lists and next, which have two places, so any other value must be
            // skipped before it is used.
            if (p.kind != 0 && p.kind != 1)
                continue;
            // Each frequency once and rising: a point out of that order in a
            // damaged text has no place in the list.
            if (p.freqIndex < next[p.kind])
                continue;
            for (int i = next[p.kind]; i < p.freqIndex; ++i)
                appendEmptyPointElement(*lists[p.kind], i);
            appendPureTonePointElement(*lists[p.kind], -1, ear == 0, p.freqIndex,
                                       isPointResponse(p.flag), isPointMasked(p.flag), p.value);
            // Moving past the written index also settles duplicates: after a point at index 3 next
            // is 4, so a second one at 3 is skipped and the first stands.
            next[p.kind] = p.freqIndex + 1;
        }
        // Runs only after all points of the ear, or the empty entries would come before real ones.
        // A stored point at or above AudiogramLowFreqCount is still written, and its list then
        // needs no filling here.
        for (int kind = 0; kind < 2; ++kind)
            for (int i = next[kind]; i < AudiogramLowFreqCount; ++i)
                appendEmptyPointElement(*lists[kind], i);
    }
}

// Takes the frequency as a ready label instead of a table index, and carries no Res or NBN
// attribute, unlike the pure-tone points.
void appendThresholdElement(ReportXmlElement &parent, bool isBone, bool isLeft,
                            const QString &freqLabel, int value)
{
    ReportXmlElement &element = parent.appendChild(QStringLiteral("F") + freqLabel);
    element.setAttribute(QStringLiteral("Type"), isBone ? QStringLiteral("Bone") : QStringLiteral("Air"));
    element.setAttribute(QStringLiteral("Side"), isLeft ? QStringLiteral("L") : QStringLiteral("R"));
    element.setText(QString::number(value));
}

QByteArray pureToneReportXmlBytes(const SubjectInfo &subject, const TestInfo &test,
                                  bool listForm, bool utf8)
{
    ReportXmlElement report(QStringLiteral("Report"));
    report.setAttribute(QStringLiteral("Id"), test.testNumber);
    report.setAttribute(QStringLiteral("Type"), QStringLiteral("PureTone"));
    appendPatientInfo(report, subject, test);
    ReportXmlElement &testData = report.appendChild(QStringLiteral("TestData"));
    // Splitting at "}{" separates the ears; both list and point writers rely on the left ear
    // coming first.
    const QStringList ears = test.testData.split(QStringLiteral("}{"));
    if (listForm)
        appendPureToneLists(ears, testData);
    else
        appendPureTonePoints(ears, testData);

    ReportXmlElement &info = report.appendChild(QStringLiteral("ReportInfo"));
    appendTextElement(info, QStringLiteral("TestDate"), test.testDateTime);
    // TestSN belongs to the point form and AddendDoctor to the list form, where it repeats the
    // name given in TestedDoctor. The order of these calls is the order in the document.
    if (!listForm)
        appendTextElement(info, QStringLiteral("TestSN"), test.testDevSN);
    appendTextElement(info, QStringLiteral("TestModel"), deviceModelName(test.testDevSN));
    if (listForm)
        appendTextElement(info, QStringLiteral("AddendDoctor"), test.testDoctorName);
    appendTextElement(info, QStringLiteral("TestedDoctor"), test.testDoctorName);
    appendTextElement(info, QStringLiteral("DiagnosticResults"), test.diagnosis);
    return report.toDocument(codecName(utf8));
}

QBuffer *pureToneReportXml(const SubjectInfo &subject, const TestInfo &test, bool listForm,
                           bool utf8)
{
    return closedBuffer(pureToneReportXmlBytes(subject, test, listForm, utf8));
}

namespace {

// K ties the band table to the section: a table whose length differs from the section's band count
// does not compile. level names the attribute for the first row of values.
template <int K>
void appendOaeSection(ReportXmlElement &testData, const QString &name, const QString &level,
                      const int (&bands)[K], const OAESection<K> &section)
{
    // An untested section is left out altogether, so a reader can tell it from a failed one, which
    // is present with Result 0.
    if (section.notTested)
        return;
    ReportXmlElement &element = testData.appendChild(name);
    element.setAttribute(QStringLiteral("TestDateTime"), section.time);
    element.setAttribute(QStringLiteral("Result"), section.pass ? QStringLiteral("1") : QStringLiteral("0"));
    for (int band = 0; band < K; ++band) {
        ReportXmlElement &b = element.appendChild(QString::number(bands[band]) + QStringLiteral("Hz"));
        // The rows of values are the level, NF and SNR, in that order; the column is the position
        // of the band in the table.
        b.setAttribute(level, QString::number(section.values[0][band]));
        b.setAttribute(QStringLiteral("NF"), QString::number(section.values[1][band]));
        b.setAttribute(QStringLiteral("SNR"), QString::number(section.values[2][band]));
    }
}

} // namespace

QByteArray oaeReportXmlBytes(const SubjectInfo &subject, const TestInfo &test)
{
    ReportXmlElement reports(QStringLiteral("Reports"));
    ReportXmlElement &report = reports.appendChild(QStringLiteral("Report"));
    report.setAttribute(QStringLiteral("Id"), decodeAsGB18030(test.testNumber));

    // Receiving systems read these texts as GB18030 bytes that were UTF-8;
    // they are converted so, not written as stored.
    ReportXmlElement &info = report.appendChild(QStringLiteral("SubjectInfo"));
    // Without a subject number the elements below are all written but left empty. The remark does
    // not depend on this.
    const bool identified = !subject.subjectNum.isEmpty();
    const QString rows[][2] = {
        {QStringLiteral("Id"), subject.subjectNum},
        {QStringLiteral("LastName"), subject.lastName},
        {QStringLiteral("Name"), subject.name},
        {QStringLiteral("Sex"), subject.sexText},
        {QStringLiteral("BirthDay"), subject.birthdayText()},
        {QStringLiteral("Age"), subject.ageTextAt(testDateKey(test.testDateTime))}};
    for (const auto &row : rows)
        appendTextElement(info, row[0], identified ? decodeAsGB18030(row[1]) : QString());
    appendTextElement(info, QStringLiteral("Remarks"), decodeAsGB18030(subject.remark));

    ReportXmlElement &testData = report.appendChild(QStringLiteral("TestData"));
    const OAEDataInfo data(test.testData);
    // The position of a frequency here selects the column of the section's values, so these tables
    // must keep the order in which OAEDataInfo fills them.
    static const int teBands[6] = {1500, 2000, 2500, 3000, 3500, 4000};
    static const int dpBands[4] = {2000, 3000, 4000, 5000};
    const QString te = QStringLiteral("TEOAE"), dp = QStringLiteral("DPOAE");
    appendOaeSection(testData, QStringLiteral("TEOAE L Test"), te, teBands, data.teoaeLeft);
    appendOaeSection(testData, QStringLiteral("TEOAE R Test"), te, teBands, data.teoaeRight);
    appendOaeSection(testData, QStringLiteral("DPOAE L Test"), dp, dpBands, data.dpoaeLeft);
    appendOaeSection(testData, QStringLiteral("DPOAE R Test"), dp, dpBands, data.dpoaeRight);

    ReportXmlElement &testInfo = report.appendChild(QStringLiteral("TestInfo"));
    appendTextElement(testInfo, QStringLiteral("TestDate"), test.testDateTime);
    // A serial number that is not among the known devices is written itself in place of a model
    // name.
    appendTextElement(testInfo, QStringLiteral("TestModel"),
                      AppGlobals::devices.value(test.testDevSN, test.testDevSN));
    appendTextElement(testInfo, QStringLiteral("TestedDoctor"), test.testDoctor);
    return reports.toDocument("UTF-8");
}

QBuffer *oaeReportXml(const SubjectInfo &subject, const TestInfo &test)
{
    return closedBuffer(oaeReportXmlBytes(subject, test));
}

QBuffer *onidReportXml(const SubjectInfo &subject, const TestInfo &test, bool utf8)
{
    return closedBuffer(onidReportXmlBytes(subject, test, utf8));
}

// The category is checked with subType for 'A' but alone for 'C'. A written document holds at
// least its XML declaration, so an empty result can only mean that the kind has no report.
QByteArray reportXml(const SubjectInfo &subject, const TestInfo &test, bool oldForm)
{
    if (test.testDevCategroy == 'A' && test.subType == 0)
        return pureToneReportXmlBytes(subject, test, oldForm, true);
    if (test.testDevCategroy == 'A' && test.subType == 1)
        return onidReportXmlBytes(subject, test, true);
    if (test.testDevCategroy == 'C')
        return oaeReportXmlBytes(subject, test);
    return QByteArray();
}
