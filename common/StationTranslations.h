#pragma once

#include <QString>

// Installs the translations of a language: for "en" the station's own
// English texts; for "zh" Qt's own Chinese texts (file dialogs, standard
// buttons), from the folder Qt keeps its translations in (Debian's
// qttranslations5-l10n). Translations installed by an earlier call are
// removed first. False when a file that the language needs is missing.
bool installStationTranslations(const QString &language);
