#pragma once

#include "common/SettingsFile.h"

#include <QString>
#include <QStringList>

// Start-up initialisation of system.ini, audiometer.ini and oae.ini in the
// configuration folder. Where a problem list is given, every file that could
// not be read or written adds one translated line to it; the station then
// goes on with the values it has (each reader keeps its own fallback).

// Creates the configuration folder; on a schema upgrade writes the missing
// defaults of the three files; after a change of display language rewrites
// the report captions still at the other language's default; records the
// language in Display/LastLanguage. False only when the folder cannot be
// created.
bool initSettings(QStringList *problems = nullptr);

// Write the defaults a file does not hold yet, then fill the few values that
// must not stay empty. Called by initSettings. False when the file could not
// be read or written (its reason added to problems).
bool writeSystemIniDefaults(QStringList *problems = nullptr);
bool writeAudiometerIniDefaults(QStringList *problems = nullptr);
bool writeOaeIniDefaults(QStringList *problems = nullptr);

// Sets keys[i] ("Group/Key") to values[i], whatever the file holds.
void writeKeyValueList(SettingsFile &file, const QStringList &keys, const QStringList &values);

// Rewrites the report captions in AppGlobals::language; false when a file
// could not be written.
bool applyLanguageReportTexts(QStringList *problems = nullptr);
// Sets group/key to the caption in AppGlobals::language only when it still
// holds the other language's caption exactly.
void replaceLanguageText(SettingsFile &file, const QString &group, const QString &key,
                         const QString &zhText, const QString &enText);

// Remembers the folder and filter chosen in an export file dialog in the
// current category's file and in AppGlobals. The folder is changed in place
// to its stored form: "/" separators, no trailing separator.
void saveLastExport(QString &folder, const QString &filter);
