#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QBuffer;
class ReportXmlElement;
class SubjectInfo;
class TestInfo;

// The machine-readable reports of a stored test. Each writer builds the
// whole document and returns it in a new, closed buffer that the caller
// owns; they never fail.

// Pure tone: point form, or with listForm the older per-ear lists.
QBuffer *pureToneReportXml(const SubjectInfo &subject, const TestInfo &test, bool listForm,
                           bool utf8);
QBuffer *onidReportXml(const SubjectInfo &subject, const TestInfo &test, bool utf8);
QBuffer *oaeReportXml(const SubjectInfo &subject, const TestInfo &test);

// The document of the test's kind in UTF-8 ('A' 0 pure tone, 'A' 1 noise
// deafness, 'C' OAE); empty for a kind without one. oldForm only changes the
// pure-tone document.
QByteArray reportXml(const SubjectInfo &subject, const TestInfo &test, bool oldForm);

// Building blocks shared by the writers.
void appendTextElement(ReportXmlElement &parent, const QString &tag, const QString &text,
                       const QString &attrName = QString(), const QString &attrValue = QString());
void appendPatientInfo(ReportXmlElement &report, const SubjectInfo &subject,
                       const TestInfo &test);
void appendPureTonePoints(const QStringList &ears, ReportXmlElement &testData);
void appendPureToneLists(const QStringList &ears, ReportXmlElement &testData);
// kind -1 is a list entry; any other kind a point with Type, Side, Res, NBN.
void appendPureTonePointElement(ReportXmlElement &parent, int kind, bool isLeft, int freqIndex,
                                bool response, bool masked, int value);
void appendEmptyPointElement(ReportXmlElement &parent, int freqIndex);
void appendThresholdElement(ReportXmlElement &parent, bool isBone, bool isLeft,
                            const QString &freqLabel, int value);

QByteArray pureToneReportXmlBytes(const SubjectInfo &subject, const TestInfo &test,
                                  bool listForm, bool utf8);
QByteArray onidReportXmlBytes(const SubjectInfo &subject, const TestInfo &test, bool utf8);
QByteArray oaeReportXmlBytes(const SubjectInfo &subject, const TestInfo &test);
