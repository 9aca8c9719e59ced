#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// Texts and pictures of the configuration overviews, kept apart from the
// pages so they can be checked without them.
namespace CfgSummaries {

// "受损级别,香蕉线,..." of the options that are on, or "全部关闭".
QString displayModeText(bool damage, bool banana, bool letter, bool reverse, bool table,
                        bool head);
// "WHO-500Hz 1KHz,2KHz,4KHz", "ANSI-500Hz 1KHz 2KHz" or the frequencies
// joined by spaces.
QString ptaText(const QString &selection);
// The frequencies of a selection joined by commas.
QString testFrequencyText(const QString &selection);
// The standard name of a stored page-size id ("A4" for 0 or anything unknown).
QString paperName(int pageSizeId);

// A demo report page of the category and sub-type, scaled into size with its
// 1050:1485 ratio kept.
QImage reportPreview(char category, int subType, const QSize &size);
// Paints the preview over holder, a widget inside page, with a thin border
// in the overview's background colour. Called from page's paintEvent.
void paintReportPreview(QWidget *page, const QWidget *holder, const QImage &preview);

// Shows the channels text, or the "no" mark when it is empty.
void showUploadText(QLabel *text, QLabel *noMark, const QString &channels);

} // namespace CfgSummaries
