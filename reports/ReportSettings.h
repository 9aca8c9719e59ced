#pragma once

#include <QString>

class QFont;

// Report layout flags are read with settingFlag (common/SettingsFile.h) and
// written as "1"/"0".
inline QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Layout values as reports use them. A hand-edited file can hold any number
// (2147483647, nan, 1e300); the blocks are laid out in pixels of a
// 1050 x 1485 page, so each value is taken within what a page can show.
namespace ReportLayout {
constexpr double MinLineSpace = 0; // lines drawn over each other, still on the page
constexpr double MaxLineSpace = 5;
constexpr double MaxFontPointSize = 72; // the largest size the editors offer
constexpr int MaxMargin = 400;
constexpr int MaxRowCount = 3;

// A factor that is not a number counts as single spacing.
double lineSpace(double factor);
int margin(int pixels);
int rowCount(int rows);
// Sets a stored point size on the font; a size that is not positive keeps
// the font's own.
void applyPointSize(QFont &font, double size);
} // namespace ReportLayout
