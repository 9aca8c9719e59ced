/*
 * Runs the report settings page: printer, paper and margins on one side, a scaled sample report
 * with its editable areas on the other. loadCfg fills the controls from the stored PrintSetup, the
 * slots keep margins and reportIndex current, and saveCfg writes the setup back. The area buttons
 * open an editor in a dialog and afterwards ask for a new preview. Preview requests go through a
 * timer to buildPreview, which leaves an image and rectangles that paintEvent draws.
 */
#include "reportcfg/NReportCfg.h"

#include "ui_NReportCfg.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "nControls/threads/NPrinterCommunicate.h"
#include "reportcfg/NAudiometerReportInfoEdit.h"
#include "reportcfg/NOAEReportInfoEdit.h"
#include "reportcfg/NONIDReportInfoEdit.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reportcfg/NReportONIDChartCfg.h"
#include "reportcfg/NReportPureToneChartCfg.h"
#include "reportcfg/NReportSubjectEdit.h"
#include "reportcfg/PrintSetup.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/NReport.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {

const char *const kHoverColor = "#F4786F";

bool isAudiometer()
{
    return AppGlobals::deviceCategory == 'A';
}

// The report page of the kind with sample data, as printed.
QImage demoReportImage(int reportIndex)
{
    NReport report(AppGlobals::deviceCategory, true, reportIndex, nullptr);
    return report.grab(QRect(0, 0, NReport::PageWidth, NReport::PageHeight)).toImage();
}

} // namespace

NReportCfg::NReportCfg(QWidget *parent) : QFrame(parent), ui(new Ui::NReportCfg)
{
    // The timer has to exist before setupUi binds the slots, because some of them reach
    // refreshPreview, which uses it unchecked. SLOT() matches by text, so a renamed buildPreview
    // would still compile and fail only at run time.
    previewTimer = ReportCfgSupport::previewTimer(this, SLOT(buildPreview()));
    ui->setupUi(this);
    for (QWidget *w : {ui->frameHead, ui->frameSubject, ui->frameTestChart, ui->frameInfo,
                       ui->frameReport})
        w->installEventFilter(this);
    if (isAudiometer()) {
        ui->labelReportInfo->setText(tr("    自定义显示的测试信息、诊断信息、图例、对照表格等"));
    } else {
        ui->labelReportInfo->setText(tr("    自定义显示的测试信息、医师签名等"));
        ui->btnTestEdit->hide();
        ui->frameReportTitle->hide();
    }
}

NReportCfg::~NReportCfg()
{
    delete ui;
}

void NReportCfg::reloadCfg()
{
    loadCfg();
}

// Hiding the selector falls back to report 0. Showing it selects index and rebuilds the preview,
// even when that index was already selected.
void NReportCfg::setReportSelectVisible(bool visible, int index)
{
    if (!visible) {
        ui->comboReportSelect->hide();
        reportIndex = 0;
        return;
    }
    // Shown first, because the slot called below returns at once while the selector is hidden.
    ui->comboReportSelect->show();
    // setCurrentIndex signals only a real change. With the signal blocked and the slot called
    // directly, it runs exactly once in either case.
    const QSignalBlocker blocker(ui->comboReportSelect);
    ui->comboReportSelect->setCurrentIndex(index);
    on_comboReportSelect_currentIndexChanged(index);
}

void NReportCfg::loadCfg()
{
    const PrintSetup setup = PrintSetup::read(AppGlobals::deviceCategory);
    // Papers are matched by name from here on; fillPaperSizes looks for this one among those the
    // printer offers.
    paperName = QPageSize(QPageSize::PageSizeId(setup.paperId)).name();
    ui->doubleSpinLeft->setValue(setup.margins.left());
    ui->doubleSpinRight->setValue(setup.margins.right());
    ui->doubleSpinTop->setValue(setup.margins.top());
    ui->doubleSpinBottom->setValue(setup.margins.bottom());

    printers = QPrinterInfo::availablePrinters();
    ui->comboBoxPrinter->clear();
    QPrinterInfo selected;
    for (int i = 0; i < printers.size(); ++i) {
        const QPrinterInfo &printer = printers.at(i);
        ui->comboBoxPrinter->addItem(printer.printerName());
        // A printer in an error state is only greyed; it can still be chosen.
        if (printer.state() == QPrinter::Error)
            ui->comboBoxPrinter->setItemData(i, QColor(Qt::gray), Qt::ForegroundRole);
        if (!setup.printer.isEmpty() && printer.printerName() == setup.printer)
            selected = printer;
    }
    QString name = setup.printer;
    // Nothing was stored, or the stored printer is not installed now, so the system's default
    // printer takes its place on the page.
    if (selected.isNull()) {
        name = QPrinterInfo::defaultPrinterName();
        selected = QPrinterInfo::defaultPrinter();
    }
    // The list shows what printing will use: with no printer stored and no
    // default, no choice, until the operator picks one.
    if (selected.isNull())
        ui->comboBoxPrinter->setCurrentIndex(-1);
    else
        ui->comboBoxPrinter->setCurrentText(name);
    // Called directly because the activated signal comes only from the operator's choice, not from
    // setting the list in code.
    fillPaperSizes(selected);
}

// Lists the papers of one printer and selects paperName if it is among them. Otherwise paperName
// itself becomes the printer's default paper, and that name is looked for on the next printer
// chosen.
void NReportCfg::fillPaperSizes(const QPrinterInfo &printer)
{
    ui->comboBoxPaper->clear();
    // pageSizes and the combo items are filled in the same order, so currentPaper can use the
    // combo's index for this list.
    pageSizes = PrintPaper::offered(printer.supportedPageSizes());
    bool found = false;
    for (const QPageSize &size : qAsConst(pageSizes)) {
        ui->comboBoxPaper->addItem(size.name());
        found = found || size.name() == paperName;
    }
    if (!found && !printer.isNull())
        paperName = printer.defaultPageSize().name();
    ui->comboBoxPaper->setCurrentText(paperName);
}

// Returns null when no paper is selected. The pointer leads into pageSizes and is valid only until
// fillPaperSizes replaces that list.
const QPageSize *NReportCfg::currentPaper() const
{
    const int index = ui->comboBoxPaper->currentIndex();
    return index >= 0 && index < pageSizes.size() ? &pageSizes.at(index) : nullptr;
}

void NReportCfg::on_comboBoxPrinter_activated(int index)
{
    if (index >= 0 && index < printers.size())
        fillPaperSizes(printers.at(index));
}

void NReportCfg::on_doubleSpinLeft_valueChanged(double value)
{
    margins.setLeft(value);
}

void NReportCfg::on_doubleSpinRight_valueChanged(double value)
{
    margins.setRight(value);
}

void NReportCfg::on_doubleSpinTop_valueChanged(double value)
{
    margins.setTop(value);
}

void NReportCfg::on_doubleSpinBottom_valueChanged(double value)
{
    margins.setBottom(value);
}

void NReportCfg::on_comboReportSelect_currentIndexChanged(int index)
{
    // isHidden tells whether the selector itself was hidden, not whether it is on screen, so this
    // also works before the page is shown.
    if (ui->comboReportSelect->isHidden())
        return;
    // Other values, such as -1 for no selection, keep the previous report.
    if (index == 0 || index == 1)
        reportIndex = index;
    if (isAudiometer())
        ui->btnTestEdit->show();
    refreshPreview();
}

// A page without a printer or paper keeps the stored ones; margins that
// leave nothing of the paper are refused before anything is written.
bool NReportCfg::saveCfg(QString *problem)
{
    const QPageSize *paper = currentPaper();
    PrintSetup setup;
    setup.printer = ui->comboBoxPrinter->currentText();
    // 0 is also the id of a real paper size, so it is the flag passed to write, not this number,
    // that says no paper was chosen.
    setup.paperId = paper ? int(paper->id()) : 0;
    setup.margins = margins;
    return setup.write(AppGlobals::deviceCategory, !setup.printer.isEmpty(), paper != nullptr, problem);
}

void NReportCfg::on_btnSave_clicked()
{
    const QPageSize *paper = currentPaper();
    // Checked before saving so that the page stays open and the operator can correct the margins.
    if (paper && !PrintPaper::marginsFit(*paper, margins)) {
        NTimedDialog(tr("页边距超出纸张大小，请减小页边距"), 2, nullptr);
        return;
    }
    QString problem;
    const bool saved = saveCfg(&problem);
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->reloadPrintCfg();
    if (!ReportCfgSupport::showSaveResult(saved, tr("保存成功"), problem))
        return;
    // Sent only after a successful save; on a failure the page stays with its entries.
    emit signal_cfgBack();
}

// Prints the sample report with what the controls show now, saved or not. The checks go from the
// printer to the paper to the margins, and the first problem is the one shown.
void NReportCfg::on_btnPrinterTest_clicked()
{
    const QPageSize *paper = currentPaper();
    QString problem;
    if (printers.isEmpty())
        problem = tr("没有可用的打印机");
    else if (ui->comboBoxPrinter->currentText().isEmpty())
        problem = tr("请选择打印机");
    else if (!paper)
        problem = tr("打印机没有可用的纸张");
    else if (!PrintPaper::marginsFit(*paper, margins))
        problem = tr("页边距超出纸张大小，请减小页边距");
    if (problem.isEmpty()) {
        NPrinterCommunicate printer;
        problem = printer.printPage(demoReportImage(reportIndex), ui->comboBoxPrinter->currentText(),
                                    int(paper->id()), margins.left(), margins.top(),
                                    margins.right(), margins.bottom());
    }
    if (!problem.isEmpty())
        NTimedDialog(problem, 2, nullptr);
}

// Runs an editor until its dialog ends and deletes it while the dialog still exists, so the dialog
// does not delete it a second time. The preview is refreshed however the dialog ended.
void NReportCfg::runEditor(QWidget *editor, NDialog &dialog, const QString &title,
                           bool fullHeight)
{
    dialog.setContent(editor, title, false, fullHeight);
    dialog.exec();
    delete editor;
    refreshPreview();
}

void NReportCfg::on_btnHeadEdit_clicked()
{
    NDialog dialog(nullptr);
    runEditor(new NReportHeadEdit(reportIndex, &dialog), dialog, tr("表头区域设置"), true);
}

void NReportCfg::on_btnInfoEdit_clicked()
{
    NDialog dialog(nullptr);
    // Without the audiometer there is one kind of report, so reportIndex matters only in the later
    // branches.
    if (!isAudiometer())
        runEditor(new NOAEReportInfoEdit(&dialog), dialog, tr("测试信息区域设置"), true);
    else if (reportIndex == 1)
        runEditor(new NONIDReportInfoEdit(&dialog), dialog, tr("测试信息与诊断区域设置"), true);
    else
        runEditor(new NAudiometerReportInfoEdit(&dialog), dialog, tr("测试信息与诊断区域设置"),
                  true);
}

void NReportCfg::on_btnSubjectEdit_clicked()
{
    NDialog dialog(nullptr);
    runEditor(new NReportSubjectEdit(reportIndex, &dialog), dialog, tr("受试者信息区域设置"),
              false);
}

void NReportCfg::on_btnTestEdit_clicked()
{
    if (!isAudiometer())
        return;
    NDialog dialog(nullptr);
    if (reportIndex == 1)
        runEditor(new NReportONIDChartCfg(&dialog), dialog, tr("测试图表区域设置"), false);
    else
        runEditor(new NReportPureToneChartCfg(&dialog), dialog, tr("测试图表区域设置"), false);
}

void NReportCfg::refreshPreview()
{
    // Starting a running timer begins its wait anew, so a burst of requests, as during a resize,
    // does not build a report for each of them.
    previewTimer->start();
}

// Builds a sample report, scales it into the free area of frameReport and works out where its four
// parts lie in the image. It only prepares previewImage, previewRect and partRects; the drawing
// follows from update().
void NReportCfg::buildPreview()
{
    NReport report(AppGlobals::deviceCategory, true, reportIndex, nullptr);
    QRect area = ui->frameReport->geometry();
    if (!ui->frameReportTitle->isHidden()) {
        const int t = ui->frameReportTitle->height();
        area.setTop(area.top() + t + 10);
        area.setHeight(ui->frameReport->height() - t);
    }
    previewImage = ReportCfgSupport::grabScaled(&report, NReport::PageWidth, NReport::PageHeight,
                                                area.size());
    const int iw = previewImage.width(), ih = previewImage.height();
    // Centres the image: in an area at x 20 that is 500 wide, an image 400 wide starts at 20 + 50
    // = 70.
    previewRect = QRectF(area.x() + (area.width() - iw) / 2, area.y() + (area.height() - ih) / 2,
                         iw, ih);
    partRects.clear();
    double y = previewRect.y();
    // This order, head, subject, chart, info, has to match the cards in eventFilter, because
    // hoveredPart is an index into both.
    for (const QRect &region : {report.headGeometry(), report.subjectGeometry(),
                                report.chartGeometry(), report.infoGeometry()}) {
        // The part is fitted to the preview's width: one of 1000 by 200 in an image of 500 by 700
        // becomes 500 by 100. The next part starts right below it.
        const QSize scaled = region.size().scaled(iw, ih, Qt::KeepAspectRatio);
        partRects.append(QRectF(previewRect.x(), y, scaled.width(), scaled.height()));
        y += scaled.height();
    }
    // An empty image would otherwise shrink the selector to no width.
    if (iw > 0)
        ui->comboReportSelect->setFixedWidth(iw);
    update();
}

// Entering a card marks its part of the preview and leaving it clears the mark. The event is only
// watched and still goes on to the base class.
bool NReportCfg::eventFilter(QObject *watched, QEvent *event)
{
    const QObject *cards[] = {ui->frameHead, ui->frameSubject, ui->frameTestChart, ui->frameInfo};
    for (int i = 0; i < 4; ++i) {
        if (watched != cards[i])
            continue;
        int hovered = hoveredPart;
        if (event->type() == QEvent::Enter)
            hovered = i;
        else if (event->type() == QEvent::Leave)
            hovered = -1;
        // Other events of a card leave hovered unchanged, so only a real change repaints the page.
        if (hovered != hoveredPart) {
            hoveredPart = hovered;
            update();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NReportCfg::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(previewRect, previewImage);
    painter.setPen(QPen(QColor(QStringLiteral("#EEF1F6")), 1));
    painter.drawRect(previewRect);
    // -1 means no card is hovered, and partRects is empty until the first preview is built.
    if (hoveredPart >= 0 && hoveredPart < partRects.size()) {
        painter.setPen(QPen(QColor(QLatin1String(kHoverColor)), 3));
        painter.drawRect(partRects.at(hoveredPart));
    }
    // The painter has to end here, because QFrame::paintEvent opens its own and a widget takes
    // only one active painter at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void NReportCfg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The preview is scaled to the frame's size, so a new size needs a new image.
    refreshPreview();
}
