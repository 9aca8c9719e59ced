#pragma once

#include <QString>

#include <functional>

class SettingsFile;

// Values the station remembers for the operator's convenience. Losing one
// costs nothing now, so a failed save never stops the work; the operator is
// told once per value in a run (not at every later failed save of it),
// through the presenter the shell installs.
enum class RememberedValue {
    ExportChoice,
    StatisticsColumns,
    DeviceType,
    SubjectColumns,
    ONIDDataCheck,
};

// Writes the file's pending changes; false, after telling the operator the
// first time for this value, when they did not reach the disk.
bool saveRemembered(RememberedValue value, SettingsFile &file);

// The notice: the value's name, then the writer's reason naming the file.
QString rememberFailureText(RememberedValue value, const QString &problem);

using RememberedNoticePresenter = std::function<void(const QString &text)>;
void setRememberedNoticePresenter(const RememberedNoticePresenter &presenter);
// Test seam: every value may be told again.
void forgetRememberedNotices();
