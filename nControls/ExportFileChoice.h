#pragma once

#include <QString>
#include <QStringList>

// The name an export proposes in its file dialog: with the chosen filter's
// suffix, so the dialog's question before it replaces a file sees the file
// that will be written (and a change of filter changes the suffix with it).
QString proposedExportFile(const QString &pathWithoutSuffix, const QString &filter,
                           const QStringList &offeredFilters);

// The file an export writes, from the name the operator chose: with the
// chosen filter's suffix when it ends in none of the offered ones. The file
// dialog only asked about the name it saw; a file that the added suffix names
// is replaced only when the operator says so here. Empty when nothing was
// chosen or the operator keeps the file.
QString confirmedExportFile(const QString &chosen, const QString &filter,
                           const QStringList &offeredFilters);

// Asks once, before an export replaces files that exist, whether to replace
// them all; Return keeps them. A single file is named with its folder, a
// batch's files by their names.
bool confirmReplacingFiles(const QStringList &paths);
