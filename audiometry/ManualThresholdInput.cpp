#include "audiometry/ManualThresholdInput.h"

#include <QCoreApplication>

namespace {

const int LowestDb = -10;
const int HighestDb = 120;

} // namespace

ManualThresholdInput ManualThresholdInput::parse(const QString &text)
{
    ManualThresholdInput input;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return input;
    bool ok = false;
    const int level = trimmed.toInt(&ok);
    if (ok && level >= LowestDb && level <= HighestDb) {
        input.m_kind = Kind::Level;
        input.m_level = level;
        return input;
    }
    input.m_kind = Kind::Refused;
    input.m_refusal =
        QCoreApplication::translate("NAudiometerFormEntry",
                                    "“%1”不是有效的听力级。请输入-10到120之间的整数（dB HL）。")
            .arg(trimmed);
    return input;
}
