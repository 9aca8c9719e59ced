/*
 * Edits a subject block that the page creates and deletes itself. The constructor reads the
 * block's values into the widgets; each later change updates the font or margins copy kept here,
 * or goes straight to the block, and then restarts the preview timer. The timer leads to
 * rebuildPreview, which grabs the block, and paintEvent draws the result. The block's stored
 * settings stay untouched until Save.
 */
#include "reportcfg/NReportSubjectEdit.h"

#include "ui_NReportSubjectEdit.h"

#include "common/AppGlobals.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/NReport.h"
#include "reports/NReportSubject.h"
#include "reports/ReportSettings.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int ReportWidth = NReport::PageWidth;
// The comparison is strict, so Medium (57) opens as not bold.
constexpr int BoldAbove = 57; // DemiBold (63) and Bold (75) count as bold

} // namespace

NReportSubjectEdit::NReportSubjectEdit(int reportIndex, QWidget *parent)
    : QFrame(parent), ui(new Ui::NReportSubjectEdit)
{
    // Made first because refreshPreview starts it without a check.
    previewTimer = ReportCfgSupport::previewTimer(this, SLOT(rebuildPreview()));
    ui->setupUi(this);
    ui->btnSave->setDefault(true);
    // The ids are the row counts, so a clicked id goes straight to setRowCount and rowCount()
    // finds its radio button.
    rowsGroup.addButton(ui->radioTwoRows, 2);
    rowsGroup.addButton(ui->radioThreeRows, 3);
    connect(&rowsGroup, &QButtonGroup::idClicked, this, &NReportSubjectEdit::onRowsModeGroupCheck);

    // setupUi connects the slots by name and its widgets can fire them while being filled. subject
    // is still null then, and the combo and spin box paths give up on that.
    subject = new NReportSubject(AppGlobals::deviceCategory, reportIndex, nullptr);
    // Each control that changes runs its handler, so the block takes the
    // value as the control shows it (the family the list picked, the
    // integer size, the spacing step).
    margins = subject->margins();
    // margins already holds all four stored sides. Each box that changes hands over the whole set,
    // so sides not yet shown go in with their stored values, not zeros.
    ui->spinTop->setValue(margins.top());
    ui->spinLeft->setValue(margins.left());
    ui->spinRight->setValue(margins.right());
    ui->spinBottom->setValue(margins.bottom());

    font = subject->subjectFont();
    ui->fontComboBox->setCurrentFont(font);
    ui->comboBoxFontSize->setCurrentText(QString::number(int(font.pointSizeF())));
    ui->btnBold->setChecked(font.weight() > BoldAbove);
    ui->btnItalic->setChecked(font.style() != QFont::StyleNormal);
    ui->btnUnderline->setChecked(font.underline());
    ui->comboBoxLineSpace->setCurrentIndex(indexOfLineSpace(subject->lineSpace()));
    if (QAbstractButton *radio = rowsGroup.button(subject->rowCount()))
        radio->setChecked(true);

    ui->label_2->hide();
    ui->btnEmptyUnderLine->hide();
}

NReportSubjectEdit::~NReportSubjectEdit()
{
    delete subject;
    delete ui;
}

// Indexes 0 to 4 give 1, 1.5, 2, 2.5 and 3.
double NReportSubjectEdit::lineSpaceOfIndex(int index)
{
    return index * 0.5 + 1;
}

// The block holds a factor within what a page can show; one outside the
// five steps opens as the nearest step.
int NReportSubjectEdit::indexOfLineSpace(double factor)
{
    // The cast cuts the fraction, so a factor between two steps takes the lower one: if lineSpace
    // leaves 2.4 as it is, (2.4 - 1) * 2 = 2.8 becomes index 2, factor 2. The bounds keep the
    // result within the five entries.
    return qBound(0, int((ReportLayout::lineSpace(factor) - 1) * 2), 4);
}

void NReportSubjectEdit::onRowsModeGroupCheck(int id)
{
    subject->setRowCount(id);
    refreshPreview();
}

void NReportSubjectEdit::on_fontComboBox_currentIndexChanged(const QString &family)
{
    if (!subject)
        return;
    font.setFamily(family);
    applyFont();
}

void NReportSubjectEdit::on_comboBoxFontSize_currentTextChanged(const QString &text)
{
    if (!subject)
        return;
    bool ok = false;
    const double size = text.toDouble(&ok);
    // Text that is no number, or not above zero, leaves the last valid size in force.
    if (!ok || size <= 0)
        return;
    font.setPointSizeF(size);
    applyFont();
}

void NReportSubjectEdit::on_btnBold_clicked(bool checked)
{
    font.setWeight(checked ? QFont::Bold : QFont::Normal);
    applyFont();
}

void NReportSubjectEdit::on_btnItalic_clicked(bool checked)
{
    font.setStyle(checked ? QFont::StyleItalic : QFont::StyleNormal);
    applyFont();
}

void NReportSubjectEdit::on_btnUnderline_clicked(bool checked)
{
    font.setUnderline(checked);
    applyFont();
}

void NReportSubjectEdit::on_comboBoxLineSpace_currentIndexChanged(int index)
{
    // A combo without a selection reports -1, which would turn into a factor of 0.5.
    if (!subject || index < 0)
        return;
    subject->setLineSpace(lineSpaceOfIndex(index));
    refreshPreview();
}

void NReportSubjectEdit::on_spinLeft_valueChanged(int value)
{
    margins.setLeft(value);
    applyMargins();
}

void NReportSubjectEdit::on_spinRight_valueChanged(int value)
{
    margins.setRight(value);
    applyMargins();
}

void NReportSubjectEdit::on_spinTop_valueChanged(int value)
{
    margins.setTop(value);
    applyMargins();
}

void NReportSubjectEdit::on_spinBottom_valueChanged(int value)
{
    margins.setBottom(value);
    applyMargins();
}

// Has no null check of its own: the two combo handlers test subject first, and the others answer
// clicks, which come after construction.
void NReportSubjectEdit::applyFont()
{
    subject->setSubjectFont(font);
    refreshPreview();
}

// The check sits here for all four spin box handlers; a value arriving early is still kept in
// margins until the constructor loads the stored ones.
void NReportSubjectEdit::applyMargins()
{
    if (!subject)
        return;
    subject->setMargins(margins);
    refreshPreview();
}

void NReportSubjectEdit::on_btnSave_clicked()
{
    QString problem;
    const bool saved = subject->save(&problem);
    if (ReportCfgSupport::showSaveResult(saved, tr("保存成功"), problem))
        ReportCfgSupport::endParentDialog(this, true);
}

void NReportSubjectEdit::on_btnCancel_clicked()
{
    ReportCfgSupport::endParentDialog(this, false);
}

void NReportSubjectEdit::refreshPreview()
{
    previewTimer->start();
}

void NReportSubjectEdit::rebuildPreview()
{
    // Grabbed at full report width and the block's own print height, then shrunk to the frame, so
    // the proportions match the report.
    m_previewImage = ReportCfgSupport::grabScaled(subject, ReportWidth, subject->heightToPrint(),
                                                  ui->frameSubject->size());
    update();
}

void NReportSubjectEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    ReportCfgSupport::paintCentred(painter, ui->frameSubject->geometry(), m_previewImage);
    // Ended before the base class paints, as QFrame uses its own painter on this widget.
    painter.end();
    QFrame::paintEvent(event);
}

void NReportSubjectEdit::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshPreview();
}
