#include "reports/StatisticsBatch.h"

#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "common/WholeFile.h"
#include "reports/ReportOutputs.h"
#include "reports/XlsWorkbook.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/SubjectListQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const char kContext[] = "NReportStatisticsPage";
constexpr int kListedAtMost = 10;

QString pageText(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// A few entries, then how many there are in all.
QStringList shortList(const QStringList &entries)
{
    QStringList shown = entries.mid(0, kListedAtMost);
    if (entries.size() > kListedAtMost)
        shown << pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "……共 %1 项")).arg(entries.size());
    return shown;
}

QString listed(const QStringList &entries)
{
    return shortList(entries).join(QLatin1Char('\n'));
}

QString reportPath(const QString &dir, const QString &name, const QString &suffix)
{
    return QDir(dir).filePath(name + suffix);
}

} // namespace

bool loadStoredTest(const QString &testNumber, TestInfo &test, bool *readFailed)
{
    QStringList values;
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

SubjectInfo loadStoredSubject(const QString &subjectId)
{
    SubjectInfo subject;
    SubjectListQuery(mainConnectionName()).subject(subjectId, subject);
    return subject;
}

BatchOutcome runStatisticsBatch(int action, const QStringList &testNumbers,
                                const QString &exportDir, const QString &suffix)
{
    BatchOutcome outcome;
    QSet<QString> written;
    ReportOutputs *outputs = reportOutputs();
    for (const QString &number : testNumbers) {
        TestInfo test;
        bool readFailed = false;
        if (!loadStoredTest(number, test, &readFailed)) {
            (readFailed ? outcome.unreadTests : outcome.missingTests) << number;
            continue;
        }
        const SubjectInfo subject = loadStoredSubject(test.subjectId);
        if (action == BatchSave) {
            QString name = outputs->reportFileName(subject, test);
            if (name.isEmpty())
                name = sanitizeFileName(test.testNumber);
            QString path = reportPath(exportDir, name, suffix);
            if (written.contains(path))
                path = reportPath(exportDir, name + QLatin1Char('_') + sanitizeFileName(test.testNumber),
                                  suffix);
            written.insert(path);
            QString problem;
            if (!outputs->saveReportFile(subject, test, path, &problem))
                outcome.unwrittenFiles << problem;
        } else if (action == BatchUpload) {
            if (test.isHandEntered()) {
                outcome.handEnteredTests << number;
                continue;
            }
            outputs->addUploadTask(subject, test);
        } else {
            outputs->addPrintTask(subject, test);
        }
        ++outcome.handed;
    }
    return outcome;
}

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
    for (int r = -1; r < rows.size(); ++r) {
        const QStringList &source = r < 0 ? names : rows.at(r);
        QStringList cells;
        cells.reserve(source.size());
        for (const QString &text : source) {
            bool cut = false;
            bool dropped = false;
            cells << xlsCellText(text, &cut, &dropped);
            shortened += cut;
            cleaned += dropped;
        }
        sheet << cells;
    }

    const QByteArray bytes = xlsWorkbookBytes(QStringLiteral("Sheet1"), sheet);
    QString problem;
    if (bytes.isEmpty() || !WholeFile::write(fileName, bytes, &problem, WholeFile::Shared))
        return pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "统计表未能写入：%1\n%2"))
            .arg(QDir::toNativeSeparators(fileName), problem);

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
