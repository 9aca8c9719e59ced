#pragma once

#include <QString>
#include <QVector>

// One default of a settings file: "Group/Key" and its value as text.
struct SettingDefault {
    QString key;
    QString value;
};

using SettingDefaults = QVector<SettingDefault>;
