/*
 * Supplies the fixed selection strings and the check that decides whether a stored string is used
 * or replaced by a fallback.
 */
#include "settings/FrequencySelection.h"

#include <QRegularExpression>

namespace FrequencySelection {

QString whoPreset()
{
    return QStringLiteral("001010101000000000");
}

QString ansiPreset()
{
    return QStringLiteral("001010100000000000");
}

QString none()
{
    return QString(kCount, QLatin1Char('0'));
}

QString defaultTestFrequencies()
{
    return QStringLiteral("111010111110000000");
}

bool isValid(const QString &selection)
{
    // The 18 is written out here and must change together with kCount.
    static const QRegularExpression pattern(QStringLiteral("^[01]{18}$"));
    return pattern.match(selection).hasMatch();
}

QString orDefault(const QString &stored, const QString &fallback)
{
    return stored.isEmpty() || isValid(stored) ? stored : fallback;
}

} // namespace FrequencySelection
