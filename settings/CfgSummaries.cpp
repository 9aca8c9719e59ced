/*
 * Turns stored settings into the texts and preview pictures of the configuration overviews. The
 * two frequency texts share joined, which walks a selection string in step with
 * AppGlobals::freqLabels. The report picture takes two steps: reportPreview renders a page into an
 * image, and paintReportPreview draws that image, so a repaint does not render the report again.
 */
#include "settings/CfgSummaries.h"

#include "common/AppGlobals.h"
#include "reports/NReport.h"
#include "settings/FrequencySelection.h"
#include "transfer/PrintCfg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace CfgSummaries {

namespace {

// The suffix must end in a one-character separator, because exactly one character is chopped at
// the end: labels 500 and 1000 with "Hz," give "500Hz,1000Hz". The loop stops at the shorter of
// selection and label list, so a selection of another length reads nothing out of bounds.
QString joined(const QString &selection, const QString &suffix)
{
    QString text;
    for (int i = 0; i < selection.size() && i < AppGlobals::freqLabels.size(); ++i)
        if (selection.at(i) == QLatin1Char('1'))
            text += AppGlobals::freqLabels.at(i) + suffix;
    text.chop(text.isEmpty() ? 0 : 1);
    return text;
}

} // namespace

// Texts are looked up in the NAudiometerCfg context; under another context name their translations
// would not be found.
QString displayModeText(bool damage, bool banana, bool letter, bool reverse, bool table,
                        bool head)
{
    QStringList on;
    if (damage)
        on << QCoreApplication::translate("NAudiometerCfg", "受损级别");
    if (banana)
        on << QCoreApplication::translate("NAudiometerCfg", "香蕉线");
    if (letter)
        on << QCoreApplication::translate("NAudiometerCfg", "字母图");
    if (reverse)
        on << QCoreApplication::translate("NAudiometerCfg", "左右耳反向");
    if (table)
        on << QCoreApplication::translate("NAudiometerCfg", "数据表格");
    if (head)
        on << QCoreApplication::translate("NAudiometerCfg", "表格表头");
    return on.isEmpty() ? QCoreApplication::translate("NAudiometerCfg", "全部关闭") : on.join(QLatin1Char(','));
}

QString ptaText(const QString &selection)
{
    if (selection == FrequencySelection::whoPreset())
        return QStringLiteral("WHO-500Hz 1KHz,2KHz,4KHz");
    if (selection == FrequencySelection::ansiPreset())
        return QStringLiteral("ANSI-500Hz 1KHz 2KHz");
    return joined(selection, QStringLiteral("Hz "));
}

QString testFrequencyText(const QString &selection)
{
    return joined(selection, QStringLiteral("Hz,"));
}

QString paperName(int pageSizeId)
{
    return QPageSize(QPageSize::PageSizeId(knownPaperId(pageSizeId))).name();
}

// The page is rendered at full size and then scaled, so its layout does not depend on the size
// asked for. An empty size gives a null image, which paintReportPreview skips.
QImage reportPreview(char category, int subType, const QSize &size)
{
    NReport report(category, true, subType, nullptr);
    const QImage page = report.grab(QRect(0, 0, NReport::PageWidth, NReport::PageHeight)).toImage();
    if (size.isEmpty())
        return QImage();
    return page.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void paintReportPreview(QWidget *page, const QWidget *holder, const QImage &preview)
{
    if (preview.isNull())
        return;
    QPainter painter(page);
    const QPoint at = holder->mapTo(page, QPoint(0, 0));
    painter.drawImage(at, preview);
    painter.setPen(QColor(QStringLiteral("#EEF1F6")));
    painter.drawRect(QRect(at, preview.size()));
}

void showUploadText(QLabel *text, QLabel *noMark, const QString &channels)
{
    text->setText(channels);
    text->setVisible(!channels.isEmpty());
    noMark->setVisible(channels.isEmpty());
}

} // namespace CfgSummaries
