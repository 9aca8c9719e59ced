/*
 * Carries a settings page from a change to its miniature and from a save to the end of its dialog.
 * The timer delays the page's rebuild slot, which uses grabScaled to make the image that
 * paintCentred later draws. After a save, showSaveResult passes the outcome back so the page can
 * decide whether to call endParentDialog.
 */
#include "reportcfg/ReportCfgSupport.h"

#include "nControls/NTimedDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace ReportCfgSupport {

QTimer *previewTimer(QWidget *page, const char *slot)
{
    // The page is the parent and deletes the timer with itself.
    auto *timer = new QTimer(page);
    timer->setSingleShot(true);
    timer->setInterval(PreviewDelayMs);
    QObject::connect(timer, SIGNAL(timeout()), page, slot);
    return timer;
}

QImage grabScaled(QWidget *part, int width, int height, QSize target)
{
    if (width < 1 || height < 1 || target.width() < 1 || target.height() < 1)
        return QImage();
    // A 800 x 400 part in a 200 x 200 target becomes 200 x 100.
    return part->grab(QRect(0, 0, width, height))
        .toImage()
        .scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QRect paintCentred(QPainter &painter, const QRect &frame, const QImage &image)
{
    if (image.isNull())
        return QRect();
    const QRect target(frame.x() + (frame.width() - image.width()) / 2,
                       frame.y() + (frame.height() - image.height()) / 2, image.width(),
                       image.height());
    painter.drawImage(target, image);
    painter.setPen(QPen(QColor(QStringLiteral("#EEF1F6")), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);
    return target;
}

void endParentDialog(QWidget *page, bool accepted)
{
    // Only the direct parent is tried; a page nested deeper ends nothing.
    auto *dialog = qobject_cast<QDialog *>(page->parentWidget());
    if (!dialog)
        return;
    if (accepted)
        dialog->accept();
    else
        dialog->reject();
}

QString saveFailedText(const QString &problem)
{
    return QCoreApplication::translate("ReportCfgSupport", "保存失败：%1").arg(problem);
}

bool showSaveResult(bool saved, const QString &savedText, const QString &problem)
{
    NTimedDialog(saved ? savedText : saveFailedText(problem), saved ? 1 : 2, nullptr);
    return saved;
}

} // namespace ReportCfgSupport
