/*
 * Saves, uploads or prints the reports of a list of test numbers, and saves a statistics table as
 * an .xls sheet. A batch first loads every test with its subject, then hands the loaded ones to
 * reportOutputs, while a BatchOutcome collects what was skipped or not written. batchSummary turns
 * that outcome into the operator's message. The sheet is independent of the batch and returns its
 * own message.
 */
#include "reports/StatisticsBatch.h"

#include "common/BatchReportFiles.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "common/WholeFile.h"
#include "reports/ReportOutputs.h"
#include "reports/XlsWorkbook.h"
#include "storage/HeldDbError.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/SubjectListQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Translations are looked up under this context, so it must stay equal to the one in the
// QT_TRANSLATE_NOOP marks below, or the texts appear untranslated.
const char kContext[] = "NReportStatisticsPage";
constexpr int kListedAtMost = 10;

QString pageText(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// A few entries, then how many there are in all.
QStringList shortList(const QStringList &entries)
{
    // Ten entries are shown whole; of twelve the first ten are shown, followed by a line giving
    // the total of 12.
    QStringList shown = entries.mid(0, kListedAtMost);
    if (entries.size() > kListedAtMost)
        shown << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "……共 %1 项")).arg(entries.size());
    return shown;
}

QString listed(const QStringList &entries)
{
    return shortList(entries).join(QLatin1Char('\n'));
}

} // namespace

// Returns false both for a failed read and for a number with no row; readFailed, which may be
// null, tells the two apart.
bool loadStoredTest(const QString &testNumber, TestInfo &test, bool *readFailed)
{
    QStringList values;
    // The 12 is the number of selected columns, and fromRow takes the values by position, so the
    // column list, this count and fromRow must change together.
    const bool ok = selectRowsFlat(
        mainConnectionName(),
        QStringLiteral("select SubjectId,TestNumber,TestDateTime,TestDoctor,TestDoctorName,"
                       "TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,Additional "
                       "from TTestDataInfo where TestNumber=?"),
        {testNumber}, 12, values);
    if (readFailed)
        *readFailed = !ok;
    if (!ok || values.size() < 12)
        return false;
    test.fromRow(values);
    return true;
}

// The result tells whether the read succeeded, not whether a subject was found.
bool loadStoredSubject(const QString &subjectId, SubjectInfo &subject)
{
    bool readFailed = false;
    SubjectListQuery(mainConnectionName()).subject(subjectId, subject, &readFailed);
    return !readFailed;
}

namespace {

struct BatchReport {
    SubjectInfo subject;
    TestInfo test;
};

// The stored tests of the numbers, each with its subject; those gone or not
// read are noted in the outcome. A report is never made of a subject that
// could not be read: it would carry no number and no name. The database box
// shows the first failure once, not once a row.
QList<BatchReport> loadBatchReports(const QStringList &testNumbers, BatchOutcome &outcome)
{
    QList<BatchReport> reports;
    QString failure;
    {
        // The block ends the life of held before the message box is shown, so its text is copied
        // out at the end of the block.
        HeldDbError held;
        for (const QString &number : testNumbers) {
            BatchReport report;
            bool readFailed = false;
            // A failed read and a deleted test go into different lists, because the operator can
            // try the first again.
            if (!loadStoredTest(number, report.test, &readFailed)) {
                (readFailed ? outcome.unreadTests : outcome.missingTests) << number;
                continue;
            }
            if (!loadStoredSubject(report.test.subjectId, report.subject)) {
                outcome.unreadTests << number;
                continue;
            }
            reports << report;
        }
        failure = held.text;
    }
    if (!failure.isEmpty())
        showDbError(failure);
    return reports;
}

void saveBatchReports(const QList<BatchReport> &reports, const QString &exportDir,
                      const QString &suffix, const ReplaceQuestion &replaceExisting,
                      BatchOutcome &outcome)
{
    ReportOutputs *outputs = reportOutputs();
    QStringList names;
    QStringList numbers;
    // names and numbers are filled in step with reports, so one index i means the same report in
    // all three.
    for (const BatchReport &report : reports) {
        names << outputs->reportFileName(report.subject, report.test);
        numbers << report.test.testNumber;
    }
    // Counts the attempt before saving, so handed includes files whose writing failed. A report
    // for which this is not called is not counted.
    const auto write = [&](int i, const QString &path, QString *problem) {
        ++outcome.handed;
        return outputs->saveReportFile(reports.at(i).subject, reports.at(i).test, path, problem);
    };
    writeBatchReports(exportDir, suffix, names, numbers, replaceExisting, write,
                      outcome.unwrittenFiles);
}

} // namespace

// Everything is loaded before the first report is handed on. An action other than BatchSave and
// BatchUpload prints.
BatchOutcome runStatisticsBatch(int action, const QStringList &testNumbers,
                                const QString &exportDir, const QString &suffix,
                                const ReplaceQuestion &replaceExisting)
{
    BatchOutcome outcome;
    const QList<BatchReport> reports = loadBatchReports(testNumbers, outcome);
    if (action == BatchSave) {
        saveBatchReports(reports, exportDir, suffix, replaceExisting, outcome);
        return outcome;
    }
    ReportOutputs *outputs = reportOutputs();
    for (const BatchReport &report : reports) {
        if (action == BatchUpload) {
            // Noted and passed over without counting as handed; printing and saving take
            // hand-entered tests like others.
            if (report.test.isHandEntered()) {
                outcome.handEnteredTests << report.test.testNumber;
                continue;
            }
            outputs->addUploadTask(report.subject, report.test);
        } else {
            outputs->addPrintTask(report.subject, report.test);
        }
        ++outcome.handed;
    }
    return outcome;
}

// Gives one paragraph for each kind of problem, and an empty text when there was none, so the
// caller can tell whether there is anything to show.
QString batchSummary(const BatchOutcome &outcome)
{
    QStringList parts;
    if (!outcome.missingTests.isEmpty())
        parts << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                            "以下测试在统计后已被删除，已跳过："))
                     + QLatin1Char('\n') + listed(outcome.missingTests);
    if (!outcome.unreadTests.isEmpty())
        parts << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "以下测试未能读取，已跳过："))
                     + QLatin1Char('\n') + listed(outcome.unreadTests);
    if (!outcome.handEnteredTests.isEmpty())
        parts << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                            "以下测试为手动录入，没有测试设备，不上传："))
                     + QLatin1Char('\n') + listed(outcome.handEnteredTests);
    // Passes the shortened list rather than joined text, because unwrittenReportsText does the
    // joining.
    if (!outcome.unwrittenFiles.isEmpty())
        parts << unwrittenReportsText(shortList(outcome.unwrittenFiles));
    return parts.join(QStringLiteral("\n\n"));
}

QString saveStatisticsSheet(const QString &fileName, const QStringList &names,
                            const QList<QStringList> &rows)
{
    if (names.isEmpty())
        return pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                          "没有显示任何数据列，统计表未保存。"));
    // The heading takes one row, so kXlsMaxRows - 1 data rows fit, which is the limit named in the
    // message. Checked first, so a selection that is too large leaves the target file alone.
    if (rows.size() + 1 > kXlsMaxRows)
        return pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                          "选中了 %1 行，超过了 .xls 表格最多 %2 行的上限，"
                                          "统计表未保存。请分几次选中并保存。"))
            .arg(rows.size())
            .arg(kXlsMaxRows - 1);

    int shortened = 0;
    int cleaned = 0;
    QList<QStringList> sheet;
    sheet.reserve(rows.size() + 1);
    // Row -1 stands for the heading, so the column names go through the same shortening and
    // cleaning as the data and count in the same totals.
    for (int r = -1; r < rows.size(); ++r) {
        const QStringList &source = r < 0 ? names : rows.at(r);
        QStringList cells;
        cells.reserve(source.size());
        for (const QString &text : source) {
            bool cut = false;
            bool dropped = false;
            cells << xlsCellText(text, &cut, &dropped);
            // A bool adds 0 or 1, so these count affected cells, not characters; one cell can
            // count in both.
            shortened += cut;
            cleaned += dropped;
        }
        sheet << cells;
    }

    const QByteArray bytes = xlsWorkbookBytes(QStringLiteral("Sheet1"), sheet);
    QString problem;
    // Empty bytes count as a failure and skip the write, so an existing file is not replaced by an
    // empty one.
    if (bytes.isEmpty() || !WholeFile::write(fileName, bytes, &problem, WholeFile::Shared))
        return pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "统计表未能写入：%1\n%2"))
            .arg(QDir::toNativeSeparators(fileName), problem);

    // The sheet is saved by now. These notes report lost text, so a returned message does not
    // always mean failure; an empty one means that all was saved.
    QStringList notes;
    if (shortened)
        notes << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                            "%1 个单元格的文字超过 %2 个字符，超出部分未保存。"))
                     .arg(shortened)
                     .arg(kXlsMaxCellChars);
    if (cleaned)
        notes << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage",
                                            "%1 个单元格中的控制字符未保存。"))
                     .arg(cleaned);
    return notes.join(QLatin1Char('\n'));
}
