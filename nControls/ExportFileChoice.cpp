#include "nControls/ExportFileChoice.h"

#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    const QFileInfo file(path);
    if (path == chosen || (!file.exists() && !file.isSymLink()))
        return path;
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::Question,
                    QCoreApplication::translate("ExportFileChoice", "%1 已存在，是否替换？")
                        .arg(QDir::toNativeSeparators(path)));
    box.setQuestionButtonTexts(QCoreApplication::translate("ExportFileChoice", "替换"), QString());
    dialog.setContent(&box, QCoreApplication::translate("ExportFileChoice", "文件已存在"));
    return dialog.exec() == 1 ? path : QString();
}
