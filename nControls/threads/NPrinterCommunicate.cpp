/*
 * Prints one image as one page and turns each outcome into a text that is empty on success and
 * otherwise gives the translated reason. The slot hands its arguments to the print routine and
 * emits the finish signal from what comes back. Image and printer are checked before painting
 * begins, so a job refused there opens no print job. Nothing is kept from one job to the next.
 */
#include "nControls/threads/NPrinterCommunicate.h"

#include "transfer/PrintPlacement.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

NPrinterCommunicate::NPrinterCommunicate(QObject *parent) : QObject(parent) {}

void NPrinterCommunicate::onThreadStart() {}

void NPrinterCommunicate::onThreadStop() {}

void NPrinterCommunicate::onPrinterReport(QImage reportImage, QString name, int sizeId,
                                          double left, double top, double right, double bottm)
{
    const QString error = printPage(reportImage, name, sizeId, left, top, right, bottm);
    emit signal_printReportFinish(error.isEmpty(), error);
}

QString NPrinterCommunicate::printPage(const QImage &image, const QString &name, int sizeId,
                                       double left, double top, double right, double bottm)
{
    if (image.isNull())
        return tr("报告图像为空，无法打印");
    // QPrinter silently falls back to the default printer (or to a PDF
    // file) for a name it does not know: a page would come out elsewhere.
    if (name.isEmpty())
        return tr("没有选择打印机：请在“配置管理 > 报告打印配置”中选择打印机");
    if (QPrinterInfo::printerInfo(name).isNull())
        return tr("打印机 \"%1\" 不存在").arg(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid())
        return tr("打印机 \"%1\" 无法使用").arg(name);
    // Size and margins go in before the painter begins, because they determine the viewport that
    // the placement below reads.
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(sizeId)));
    printer.setPageMargins(QMarginsF(left, top, right, bottm), QPageLayout::Millimeter);
    printer.setDocName(tr("测试报告"));
    QPainter painter;
    if (!painter.begin(&printer))
        return tr("打印机 \"%1\" 无法开始打印").arg(name);
    const QRect target = printPlacement(image.size(), painter.viewport());
    if (target.isEmpty()) {
        painter.end();
        return tr("打印机 \"%1\" 的可打印区域为空").arg(name);
    }
    // The window counts image pixels and the viewport device pixels, so drawing at 0,0 fills the
    // target: a 1000 x 1400 image on a 2000 x 2800 target gets 2 x 2 device pixels per image
    // pixel.
    painter.setViewport(target);
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    if (!painter.end())
        return tr("打印机 \"%1\" 打印失败").arg(name);
    return QString();
}
