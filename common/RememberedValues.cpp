/*
 * Flushes a settings file and, when that fails, reports the loss once for each remembered value.
 * saveRemembered() builds the notice with rememberFailureText() and hands it to the installed
 * presenter; the presenter and the set of values already told live in function-local statics
 * shared by the whole process.
 */
#include "common/RememberedValues.h"

#include "common/SettingsFile.h"

#include <QCoreApplication>
#include <QSet>

namespace {

struct ValueName {
    RememberedValue value;
    const char *name;
};

// Marked here for translation but translated by tr() at lookup, so the language in force at the
// failure counts.
const ValueName kNames[] = {
    {RememberedValue::ExportChoice, QT_TRANSLATE_NOOP("RememberedValues", "导出文件夹和文件类型")},
    {RememberedValue::StatisticsColumns, QT_TRANSLATE_NOOP("RememberedValues", "统计结果的显示列")},
    {RememberedValue::DeviceType, QT_TRANSLATE_NOOP("RememberedValues", "所选的设备类型")},
    {RememberedValue::SubjectColumns, QT_TRANSLATE_NOOP("RememberedValues", "受试者列表的显示列")},
    {RememberedValue::ONIDDataCheck, QT_TRANSLATE_NOOP("RememberedValues", "噪声聋数据不全检测")},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("RememberedValues", text);
}

RememberedNoticePresenter &presenter()
{
    static RememberedNoticePresenter shown;
    return shown;
}

QSet<int> &told()
{
    static QSet<int> values;
    return values;
}

} // namespace

QString rememberFailureText(RememberedValue value, const QString &problem)
{
    QString name;
    for (const ValueName &entry : kNames)
        if (entry.value == value)
            name = tr(entry.name);
    return tr("未能记住%1：%2").arg(name, problem);
}

bool saveRemembered(RememberedValue value, SettingsFile &file)
{
    QString problem;
    if (file.flush(&problem))
        return true;
    if (!told().contains(int(value))) {
        // Marked before the presenter runs, so another failure of this value while the notice is
        // up does not tell again.
        told().insert(int(value));
        if (presenter())
            presenter()(rememberFailureText(value, problem));
    }
    return false;
}

void setRememberedNoticePresenter(const RememberedNoticePresenter &shown)
{
    presenter() = shown;
}

void forgetRememberedNotices()
{
    told().clear();
}
