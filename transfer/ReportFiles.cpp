/*
 * Produces every report output from one rendering of the report page, except the XML, which comes
 * from the data directly. Each output is first built as bytes in memory, and an empty array is the
 * common sign of failure. The file path then hands the bytes to a whole-file write, while the
 * buffer path wraps them for a caller that reads them as a device. The PDF holds the page as a
 * scaled picture, not as text.
 */
#include "transfer/ReportFiles.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "common/WholeFile.h"
#include "reports/NReport.h"
#include "reports/ReportXml.h"
#include "transfer/PrintCfg.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

namespace {

struct PdfPage {
    QPageSize size;
    QMarginsF margins; // millimetres
};

// Paper and margins of the category's print settings; a category without
// them prints on A4 without margins.
PdfPage pdfPageOf(char category)
{
    const PrintCfg cfg = readPrintGroup(category);
    return {QPageSize(QPageSize::PageSizeId(cfg.paperId)),
            QMarginsF(cfg.marginLeft, cfg.marginTop, cfg.marginRight, cfg.marginBottom)};
}

QByteArray jpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may have left some bytes behind; they are dropped so that callers can test for
    // emptiness alone.
    if (!image.save(&buffer, "JPG"))
        return QByteArray();
    return bytes;
}

QByteArray pdfBytes(const SubjectInfo &subject, const TestInfo &test)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        // The writer lives in its own block so that it is finished with the buffer before the
        // bytes are read.
        QPdfWriter writer(&buffer);
        painted = writeReportPdf(&writer, subject, test);
    }
    return painted ? bytes : QByteArray();
}

// The buffer has no parent, so the caller must delete it. It keeps its own hold on the bytes,
// which may go out of scope, and must be opened before reading.
QBuffer *closedBuffer(const QByteArray &bytes)
{
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    return buffer;
}

} // namespace

QImage renderReport(const SubjectInfo &subject, const TestInfo &test, bool chartOnly)
{
    const SettingsReadScope readOnce;
    // The page is a widget without a parent that is never shown; grabbing it paints it into a
    // pixmap, and it is destroyed on return.
    NReport report(test.testDevCategroy, false, test.subType, nullptr);
    report.setReportData(subject, test);
    const QImage page =
        report.grab(QRect(0, 0, NReport::PageWidth, NReport::PageHeight)).toImage();
    // The chart is cut out of the finished page, so it looks the same as in the full report.
    return chartOnly ? page.copy(report.chartGeometry()) : page;
}

bool writeReportPdf(QPdfWriter *writer, const SubjectInfo &subject, const TestInfo &test)
{
    const SettingsReadScope readOnce;
    const PdfPage page = pdfPageOf(test.testDevCategroy);
    // Paper and margins are set before painting begins, since the first page is laid out at that
    // moment.
    writer->setPageSize(page.size);
    writer->setPageMargins(page.margins, QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(writer))
        return false;
    const QRect viewport = painter.viewport();
    const QImage image = renderReport(subject, test, false);
    // The smaller ratio wins. An image of 1000 x 1400 on a viewport of 5000 x 7500 grows five
    // times to 5000 x 7000, and the rest of the page stays blank at the bottom.
    const QSize scaled = image.size().scaled(viewport.size(), Qt::KeepAspectRatio);
    painter.setViewport(QRect(viewport.topLeft(), scaled));
    // With the window equal to the image, drawing at (0, 0) in image pixels fills exactly the
    // scaled viewport.
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    return painter.end();
}

bool writeReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                     bool flag, QString *problem)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("jpg")) {
        bytes = jpegBytes(renderReport(subject, test, flag));
    } else if (suffix == QLatin1String("pdf")) {
        // The flag has no effect on a PDF, which holds the full page.
        bytes = pdfBytes(subject, test);
    } else if (suffix == QLatin1String("xml")) {
        bytes = reportXml(subject, test, flag);
    }
    // An unknown suffix matches no branch and leaves the bytes empty, so it is reported like a
    // failed rendering, before the disk is touched.
    if (bytes.isEmpty()) {
        if (problem)
            *problem = QCoreApplication::translate("QObject", "报告文件未能生成：%1")
                           .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The report is complete in memory; the disk gets all of it or none.
    return WholeFile::write(path, bytes, problem, WholeFile::Shared);
}

bool saveReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                    QString *problem)
{
    return writeReportFile(subject, test, path, false, problem);
}

QBuffer *reportBuffer(const SubjectInfo &subject, const TestInfo &test, int type)
{
    QByteArray bytes;
    switch (type) {
    case ReportPdf:
        bytes = pdfBytes(subject, test);
        break;
    case ReportJpeg:
    case ReportChartJpeg:
        bytes = jpegBytes(renderReport(subject, test, type == ReportChartJpeg));
        break;
    case ReportXml:
    case ReportXmlOldForm:
        // This call already returns a wrapped buffer or null, so the wrapping below is skipped.
        return reportXmlBuffer(subject, test, type == ReportXmlOldForm);
    default:
        return nullptr;
    }
    return bytes.isEmpty() ? nullptr : closedBuffer(bytes);
}

QBuffer *reportXmlBuffer(const SubjectInfo &subject, const TestInfo &test, bool oldForm)
{
    const QByteArray bytes = reportXml(subject, test, oldForm);
    return bytes.isEmpty() ? nullptr : closedBuffer(bytes);
}
