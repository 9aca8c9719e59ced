#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QTimer;
class QWidget;

// What the report layout pages share: the scaled grab of a never-shown
// report part, its centred drawing, the end of the dialog a page sits in
// and the notice after a save.
namespace ReportCfgSupport {

// A delay after the last change before a miniature is rebuilt, so typing
// or resizing does not grab the page at every step.
constexpr int PreviewDelayMs = 150;

// A single-shot timer of the page that calls slot after the delay.
QTimer *previewTimer(QWidget *page, const char *slot);

// The rectangle (0, 0, width, height) of a part, scaled to fit target
// keeping the aspect ratio; null when either size is empty.
QImage grabScaled(QWidget *part, int width, int height, QSize target);

// image centred in frame at its own size, with the 1-pixel outline.
QRect paintCentred(QPainter &painter, const QRect &frame, const QImage &image);

// accept() or reject() on the dialog that holds the page, when there is one.
void endParentDialog(QWidget *page, bool accepted);

// The one-second notice after a save: savedText when the file was written,
// otherwise "保存失败：" and the writer's problem (naming the file and the
// reason) for two seconds. Returns saved.
bool showSaveResult(bool saved, const QString &savedText, const QString &problem);

// The text of a failed save: "保存失败：" and the writer's problem.
QString saveFailedText(const QString &problem);

} // namespace ReportCfgSupport
