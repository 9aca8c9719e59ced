/*
 * Limits stored layout values to what a report page can show.
 */
#include "reports/ReportSettings.h"

#include <QFont>

#include <cmath>

namespace ReportLayout {

double lineSpace(double factor)
{
    // Not-a-number and negative infinity give 1, positive infinity gives 5; qBound cannot order
    // not-a-number.
    if (!std::isfinite(factor))
        return factor > 0 ? MaxLineSpace : 1;
    return qBound(MinLineSpace, factor, MaxLineSpace);
}

int margin(int pixels)
{
    return qBound(0, pixels, MaxMargin);
}

int rowCount(int rows)
{
    return qBound(0, rows, MaxRowCount);
}

void applyPointSize(QFont &font, double size)
{
    // Not-a-number fails the comparison and is skipped too.
    if (size > 0)
        font.setPointSizeF(qMin(size, MaxFontPointSize));
}

} // namespace ReportLayout
