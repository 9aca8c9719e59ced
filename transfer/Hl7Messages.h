#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HL7 v2.4 messages of the link: the subject query (QBP^Q21) and the
// result message (ORU^R01) it sends, and the readers of the replies
// (RSP^K21, ACK^R01). Outgoing segments are UTF-8, each ended by 0x0D; every
// value is escaped, so data can never add or move a field or a segment.
class Hl7Messages {
public:
    Hl7Messages(const QString &sendApp, const QString &recvApp);

    QByteArray buildMSH(const QString &messageType, const QString &controlId) const;
    QByteArray buildQPD(const QString &subjectNumber, const QString &queryTag) const;
    QByteArray buildRCP() const;
    QByteArray buildPID(const SubjectInfo &subject) const;
    QByteArray buildOBR(const TestInfo &test, const QString &obr4) const;
    QByteArray buildOBX(const TestInfo &test, const QString &box5,
                        const QString &additionData) const;

    QByteArray queryMessage(const QString &subjectNumber, const QString &controlId,
                            const QString &queryTag) const;
    QByteArray resultMessage(const SubjectInfo &subject, const TestInfo &test,
                             const QString &obr4, const QString &box5,
                             const QString &additionData, const QString &controlId) const;

    // Reply readers. A reply is split on carriage returns into segments and
    // each segment on "|" into fields, empty ones kept; field n of a segment
    // is HL7 field n, except in MSH where it is MSH-(n+1).
    static QStringList segmentsOf(const QString &reply);
    // The first segment of that name, or an empty text.
    static QString findSegment(const QStringList &segments, const QString &name);
    static QString messageType(const QString &msh);
    // An acknowledgement of any HL7 version: "ACK", "ACK^R01" (v2.3) or
    // "ACK^R01^ACK" (v2.4 on).
    static bool isAcknowledgement(const QString &messageType);
    static QString queryTag(const QString &qak);
    // QPD-3 of a reply's QPD segment: the subject number it was asked about.
    static QString queryNumber(const QString &qpd);
    static QString queryStatus(const QString &qak);
    static QString ackCode(const QString &msa);
    static QString ackControlId(const QString &msa);
    static SubjectInfo readPID(const QString &pid);
    static QString addressText(const QString &pid11);

protected:
    QString sendApp;
    QString recvApp;
};
