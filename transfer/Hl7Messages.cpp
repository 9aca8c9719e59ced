/*
 * Builds the outgoing HL7 query and result messages and takes replies apart. The build methods
 * each return finished segments, which queryMessage() and resultMessage() join in sending order.
 * For a reply, segmentsOf() comes first, findSegment() picks a segment, and the remaining readers
 * work on that one segment's text. The readers are static and answer missing fields with empty or
 * default values; only the two application names are kept as state.
 */
#include "transfer/Hl7Messages.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "transfer/Hl7ResultObx.h"
#include "transfer/Hl7Text.h"

#include <algorithm>

namespace {

const QString QueryType = QStringLiteral("QBP^Q21^QBP_Q21");
const QString ResultType = QStringLiteral("ORU^R01");

// Type of data and subtype of the report-path pointer, by the file's suffix.
struct PointerType {
    const char *suffix;
    const char *typeOfData;
    const char *subtype;
};

const PointerType PointerTypes[] = {
    {".pdf", "TEXT", "PDF"},
    {".jpg", "IM", "JPEG"},
    {".xml", "TEXT", "XML"},
};

// The application id of the report pointer is three subcomponents joined by
// "&"; the "&" between them is structure, the text inside is data.
QString escapeSubcomponents(const QString &value)
{
    // Splitting first keeps the "&" separators out of hl7Escape(), which sees only the text
    // between them.
    QStringList parts = value.split(QLatin1Char('&'));
    for (QString &part : parts)
        part = hl7Escape(part);
    return parts.join(QLatin1Char('&'));
}

QStringList fieldsOf(const QString &segment)
{
    return segment.split(QLatin1Char('|'));
}

QString fieldAt(const QString &segment, int index)
{
    // An index past the last field counts as an empty field, because senders may leave out
    // trailing ones.
    const QStringList fields = fieldsOf(segment);
    return index < fields.size() ? fields.at(index) : QString();
}

} // namespace

Hl7Messages::Hl7Messages(const QString &sendApp, const QString &recvApp)
    : sendApp(sendApp), recvApp(recvApp)
{
}

QByteArray Hl7Messages::buildMSH(const QString &messageType, const QString &controlId) const
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a value is not
    // replaced again. messageType goes in unescaped because its "^" characters separate
    // components.
    return hl7Segment(QStringLiteral("MSH|^~\\&|%1||%2||%3||%4|%5|P|2.4")
                          .arg(hl7Escape(sendApp), hl7Escape(recvApp), hl7Now(), messageType,
                               hl7Escape(controlId)));
}

QByteArray Hl7Messages::buildQPD(const QString &subjectNumber, const QString &queryTag) const
{
    // The tag goes out as QPD-2 and the subject number as QPD-3; queryNumber() reads the same
    // position from a reply.
    return hl7Segment(QStringLiteral("QPD|Q21^Get Persen Demographics^HL7nnn|%1|%2|")
                          .arg(hl7Escape(queryTag), hl7Escape(subjectNumber)));
}

QByteArray Hl7Messages::buildRCP() const
{
    return hl7Segment(QStringLiteral("RCP|I"));
}

QByteArray Hl7Messages::buildPID(const SubjectInfo &subject) const
{
    // Receivers find values by position, so the empty fields must stay. The number is in PID-3,
    // the name in PID-5, the birthday in PID-7 and the sex in PID-8, the same places readPID()
    // uses.
    return hl7Segment(QStringLiteral("PID|||%1||%2^%3||%4|%5")
                          .arg(hl7Escape(subject.subjectNum), hl7Escape(subject.lastName),
                               hl7Escape(subject.name), hl7Escape(subject.birthday),
                               subject.isMale() ? QStringLiteral("M") : QStringLiteral("F")));
}

QByteArray Hl7Messages::buildOBR(const TestInfo &test, const QString &obr4) const
{
    return hl7Segment(QStringLiteral("OBR||||%1|||%2|||||||||||||%3|%4|%5||AU|P")
                          .arg(hl7Escape(obr4), hl7TimeText(test.testDateTime),
                               hl7Escape(test.testDoctor), hl7Escape(test.testNumber), hl7Now()));
}

QByteArray Hl7Messages::buildOBX(const TestInfo &test, const QString &box5,
                                 const QString &additionData) const
{
    QByteArray out;
    // The row builders take setId by reference, restart it at 0 and leave it at the last number
    // they used, so the rows added below continue the sequence. A pure-tone test with one valid
    // point uses 1 and 2, the diagnosis gets 3 and the report path 4.
    int setId = 0;
    if (test.testDevCategroy == 'A' && test.subType == 0)
        out += pureToneHL7OBX(test.testData, setId);
    else if (test.testDevCategroy == 'A' && test.subType == 1)
        out += onidHL7OBX(test.testData, setId);
    else if (test.testDevCategroy == 'C')
        out += oaeHL7OBX(test.testData, setId);

    // Sent for every 'A' test, whatever its subType and even with an empty diagnosis; with a
    // subType other than 0 or 1 it is row 1.
    if (test.testDevCategroy == 'A')
        out += hl7Segment(QStringLiteral("OBX|%1|ST|Diagnosis||%2||||||F")
                              .arg(QString::number(++setId), hl7Escape(test.diagnosis)));

    if (!additionData.isEmpty()) {
        // The suffix runs from the last dot and includes it: "r.1.pdf" gives ".pdf". The
        // comparison is case-sensitive, and a suffix without a match leaves type and subtype
        // empty, while the row is still sent.
        const int dot = additionData.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot < 0 ? QString() : additionData.mid(dot);
        QString typeOfData;
        QString subtype;
        for (const PointerType &type : PointerTypes) {
            if (suffix == QLatin1String(type.suffix)) {
                typeOfData = QLatin1String(type.typeOfData);
                subtype = QLatin1String(type.subtype);
            }
        }
        out += hl7Segment(QStringLiteral("OBX|%1|RP|Path||%2^%3^%4^%5||||||F")
                              .arg(QString::number(++setId), hl7Escape(additionData),
                                   escapeSubcomponents(box5), typeOfData, subtype));
    }
    return out;
}

QByteArray Hl7Messages::queryMessage(const QString &subjectNumber, const QString &controlId,
                                     const QString &queryTag) const
{
    return buildMSH(QueryType, controlId) + buildQPD(subjectNumber, queryTag) + buildRCP();
}

QByteArray Hl7Messages::resultMessage(const SubjectInfo &subject, const TestInfo &test,
                                      const QString &obr4, const QString &box5,
                                      const QString &additionData,
                                      const QString &controlId) const
{
    // The OBX rows report on the OBR before them, so this order carries meaning.
    return buildMSH(ResultType, controlId) + buildPID(subject) + buildOBR(test, obr4) +
           buildOBX(test, box5, additionData);
}

QStringList Hl7Messages::segmentsOf(const QString &reply)
{
    // Some peers end segments with CR LF; the LF is no part of the next name.
    QStringList segments = reply.split(QLatin1Char('\r'));
    for (QString &segment : segments)
        if (segment.startsWith(QLatin1Char('\n')))
            segment.remove(0, 1);
    // A reply ending in a carriage return leaves an empty last entry, which findSegment() passes
    // over for any non-empty name.
    return segments;
}

QString Hl7Messages::findSegment(const QStringList &segments, const QString &name)
{
    // The name must be followed by "|" or the end of the segment, so "PID" finds "PID" and "PID|1"
    // but not "PIDX|1".
    for (const QString &segment : segments)
        if (segment.startsWith(name) &&
            (segment.size() == name.size() || segment.at(name.size()) == QLatin1Char('|')))
            return segment;
    return QString();
}

QString Hl7Messages::messageType(const QString &msh)
{
    // MSH-1 is the "|" itself, so index 8 after the split is MSH-9, the message type. A header
    // needs 12 fields, up to the version in MSH-12, which is just what buildMSH() writes; a
    // shorter one yields an empty type.
    const QStringList fields = fieldsOf(msh);
    return fields.size() >= 12 ? fields.at(8) : QString();
}

bool Hl7Messages::isAcknowledgement(const QString &messageType)
{
    return messageType.section(QLatin1Char('^'), 0, 0) == QLatin1String("ACK");
}

QString Hl7Messages::queryTag(const QString &qak)
{
    return hl7Unescape(fieldAt(qak, 1));
}

QString Hl7Messages::queryNumber(const QString &qpd)
{
    return hl7Unescape(fieldAt(qpd, 3));
}

// HL7 lets a sender leave out empty trailing fields: "QAK|tag|OK" carries
// its status as well as a QAK with the query name after it.
QString Hl7Messages::queryStatus(const QString &qak)
{
    const QStringList fields = fieldsOf(qak);
    return fields.size() >= 3 ? fields.at(2) : QString();
}

QString Hl7Messages::ackCode(const QString &msa)
{
    const QStringList fields = fieldsOf(msa);
    // Splitting an empty text still gives one empty field, so first() is valid when findSegment()
    // found nothing. Another segment's fields are not mistaken for an acknowledgement code.
    return fields.first() == QLatin1String("MSA") ? fieldAt(msa, 1) : QString();
}

QString Hl7Messages::ackControlId(const QString &msa)
{
    const QStringList fields = fieldsOf(msa);
    return fields.first() == QLatin1String("MSA") ? hl7Unescape(fieldAt(msa, 2)) : QString();
}

SubjectInfo Hl7Messages::readPID(const QString &pid)
{
    SubjectInfo subject;
    const QStringList fields = fieldsOf(pid);
    // The name is at index 5, so a shorter segment gives a default SubjectInfo. The later fields
    // are optional and are each checked by size before use.
    if (fields.size() < 6)
        return subject;
    subject.subjectNum = hl7Unescape(fields.at(3));
    const QString name = fields.at(5);
    // The split comes before unescaping, so a caret sent as escaped data does not divide the name.
    // "Li^Ming" gives last name "Li" and name "Ming"; without a caret the whole text goes into
    // both.
    const int caret = name.indexOf(QLatin1Char('^'));
    subject.lastName = hl7Unescape(caret < 0 ? name : name.left(caret));
    subject.name = hl7Unescape(caret < 0 ? name : name.mid(caret + 1));
    if (fields.size() >= 8)
        subject.birthday = hl7Unescape(fields.at(7));
    // Only an exact "M" passes true; an empty or other value passes false.
    if (fields.size() >= 9)
        subject.setSex(fields.at(8) == QLatin1String("M"));
    if (fields.size() >= 12)
        subject.addr = addressText(fields.at(11));
    if (fields.size() >= 14)
        subject.phone = hl7Unescape(fields.at(13));
    return subject;
}

QString Hl7Messages::addressText(const QString &pid11)
{
    QStringList parts = pid11.split(QLatin1Char('^'), Qt::SkipEmptyParts);
    // HL7 addresses run from the street up to larger areas, while Chinese ones start with the
    // largest: "Street^^City^Province" becomes "Province City Street" for "zh" and "Street City
    // Province" otherwise.
    if (AppGlobals::language == QLatin1String("zh"))
        std::reverse(parts.begin(), parts.end());
    QString text = parts.join(QLatin1Char(' '));
    // The "&" separators go before unescaping, so an ampersand sent as escaped data survives.
    text.remove(QLatin1Char('&'));
    return hl7Unescape(text);
}
