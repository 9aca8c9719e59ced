#pragma once

#include <QImage>
#include <QString>

class QBuffer;
class QPdfWriter;
class SubjectInfo;
class TestInfo;

// Report files of a stored test: the page (or its chart) as an image, a
// one-page PDF and the report XML, to a file or into a buffer. GUI thread
// only: every output builds and grabs a report page.

// Report file types of the upload settings.
enum ReportFileType {
    ReportPdf = 0,
    ReportJpeg = 1,
    ReportChartJpeg = 2,
    ReportXml = 3,
    ReportXmlOldForm = 4
};

QImage renderReport(const SubjectInfo &subject, const TestInfo &test, bool chartOnly);
// Paints the report as one page; false when the writer could not be painted on.
bool writeReportPdf(QPdfWriter *writer, const SubjectInfo &subject, const TestInfo &test);
// Writes the file named by path, its type by the suffix (".pdf", ".jpg",
// ".xml", any case); flag asks for the chart alone (JPEG) or the old XML
// form. True only when the whole file was written; otherwise false with the
// reason, naming the file (an unknown type, a full disk, a link at the
// path), and a file already there is left as it was.
bool writeReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                     bool flag, QString *problem = nullptr);
bool saveReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                    QString *problem = nullptr);
// A new, closed buffer owned by the caller; null for an unknown type, a
// kind without report XML, or output that could not be made.
QBuffer *reportBuffer(const SubjectInfo &subject, const TestInfo &test, int type);
QBuffer *reportXmlBuffer(const SubjectInfo &subject, const TestInfo &test, bool oldForm);
