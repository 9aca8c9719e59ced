#pragma once

#include "common/SettingDefault.h"
#include "common/SettingsEnvironment.h"

#include <QPair>
#include <QString>
#include <QVector>

// Groups that audiometer.ini and oae.ini share, or repeat per report with a
// suffix ("Report_Head_1" for the noise-deafness report).

using KeyValues = QVector<QPair<QString, QString>>;

// Appends "group/key" defaults in the given order.
void appendGroup(SettingDefaults &defaults, const QString &group, const KeyValues &values);

struct ReportHeadLayout {
    QString heightToPrint;
    QString mode;
    QString logoFillMode;
    QString text;
};

void appendPrintGroup(SettingDefaults &defaults, const SettingsEnvironment &env);
void appendDataExchangeGroup(SettingDefaults &defaults, const SettingsEnvironment &env);
void appendReportHeadGroup(SettingDefaults &defaults, const QString &group,
                           const ReportHeadLayout &layout);
void appendReportSubjectGroup(SettingDefaults &defaults, const QString &group);
// The OAE report has no result line and a tighter line space.
void appendReportInfoGroup(SettingDefaults &defaults, const QString &group,
                           const QString &lineSpace, bool withTestResult);
void appendReportUploadGroup(SettingDefaults &defaults, const QString &group, const QString &obr4);

// The export type pre-selected in export file dialogs.
QString defaultExportType();
