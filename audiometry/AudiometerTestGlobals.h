#pragma once

#include <QString>

// The shared state the audiometry pages read from the audiometer settings
// and the stored diagnosis templates; the settings pages reload it after a
// change.

// ONID is offered where the settings switch it on, and only in the Chinese
// interface.
bool onidOffered(bool switchedOn, const QString &language);
// AppGlobals::onidEnabled from audiometer.ini /Test/ONIDEnable.
void loadOnidEnabled();
// AppGlobals::pureToneTmplTitles, onidTmplTitles, tmplContents and tmplRemarks from the
// category's rows of TDiagnosticTmpl. False (lists left empty) when the
// query fails.
bool loadDiagnosticTemplates(char category);
