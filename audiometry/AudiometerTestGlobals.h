#pragma once

// The shared state the audiometry pages read from the audiometer settings
// and the stored diagnosis templates; the settings pages reload it after a
// change.

// AppGlobals::onidEnabled from audiometer.ini /Test/ONIDEnable; always off
// in the English interface.
void loadOnidEnabled();
// AppGlobals::pureToneTmplTitles, onidTmplTitles, tmplContents and tmplRemarks from the
// category's rows of TDiagnosticTmpl. False (lists left empty) when the
// query fails.
bool loadDiagnosticTemplates(char category);
