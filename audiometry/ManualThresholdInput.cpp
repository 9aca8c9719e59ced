/*
 * Trims and parses one typed cell; the ok flag tells a typed 0 from unreadable text.
 */
#include "audiometry/ManualThresholdInput.h"

namespace {

const int LowestDb = -10;
const int HighestDb = 120;

} // namespace

std::optional<int> manualThresholdLevel(const QString &text)
{
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    if (!ok || level < LowestDb || level > HighestDb)
        return std::nullopt;
    return level;
}
