/*
 * Settles the name of an export file and asks before existing files are replaced.
 * proposedExportFile gives the name to offer, and confirmedExportFile completes the name chosen,
 * turning to confirmReplacingFiles where needed.
 */
#include "nControls/ExportFileChoice.h"

#include "common/BatchReportFiles.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Beyond this many names the question ends in "……", so that the box stays
// within a 768-pixel-high screen.
constexpr int kNamesListed = 8;

// QT_TRANSLATE_NOOP only marks a text for translation; the lookup happens here, so both must name
// the same context.
QString exportText(const char *text)
{
    return QCoreApplication::translate("ExportFileChoice", text);
}

QString replaceQuestion(const QStringList &paths)
{
    if (paths.size() == 1)
        return exportText(QT_TRANSLATE_NOOP("ExportFileChoice", "%1 已存在，是否替换？"))
            .arg(QDir::toNativeSeparators(paths.first()));
    QStringList lines{exportText(QT_TRANSLATE_NOOP("ExportFileChoice",
                                                   "以下 %1 个文件已存在，是否替换？"))
                          .arg(paths.size())};
    // Ten paths give the counting line, eight bare file names and the closing "……".
    for (const QString &path : paths.mid(0, kNamesListed))
        lines << QFileInfo(path).fileName();
    if (paths.size() > kNamesListed)
        lines << QStringLiteral("……");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString proposedExportFile(const QString &pathWithoutSuffix, const QString &filter,
                           const QStringList &offeredFilters)
{
    // A dialog given no filter shows the first one offered.
    return withFilterSuffix(pathWithoutSuffix, filter.isEmpty() ? offeredFilters.value(0) : filter,
                            offeredFilters);
}

QString confirmedExportFile(const QString &chosen, const QString &filter,
                            const QStringList &offeredFilters)
{
    const QString path = withFilterSuffix(chosen, filter, offeredFilters);
    // Asks only if the suffix rule changed the chosen name and the new name exists, as when
    // "report" turns into an existing "report.pdf".
    if (path == chosen || !exportTargetExists(path))
        return path;
    // An empty result means that the operator declined, so callers must not write.
    return confirmReplacingFiles({path}) ? path : QString();
}

bool confirmReplacingFiles(const QStringList &paths)
{
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::Question, replaceQuestion(paths));
    box.setQuestionButtonTexts(exportText(QT_TRANSLATE_NOOP("ExportFileChoice", "替换")), QString());
    dialog.setContent(&box, exportText(QT_TRANSLATE_NOOP("ExportFileChoice", "文件已存在")));
    // Only 1, QDialog's accepted result, allows replacing; closing the box counts as a no.
    return dialog.exec() == 1;
}
