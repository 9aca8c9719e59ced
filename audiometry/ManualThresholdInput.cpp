#include "audiometry/ManualThresholdInput.h"

#include <QCoreApplication>

namespace {

const int LowestDb = -10;
const int HighestDb = 120;
const int StepDb = 5;

} // namespace

ManualThresholdInput ManualThresholdInput::parse(const QString &text)
{
    ManualThresholdInput input;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return input;
    bool ok = false;
    const int level = trimmed.toInt(&ok);
    if (ok && level >= LowestDb && level <= HighestDb && level % StepDb == 0) {
        input.m_kind = Kind::Level;
        input.m_level = level;
        return input;
    }
    input.m_kind = Kind::Refused;
    input.m_refusal =
        QCoreApplication::translate("NAudiometerFormEntry",
                                    "“%1”不是有效的听力级。请输入-10到120之间5的倍数（dB HL）。")
            .arg(trimmed);
    return input;
}
