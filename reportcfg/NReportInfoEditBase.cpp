/*
 * Ties an information block to form widgets that are looked up by object name. Once the form is
 * built, initEditor takes the block and fills the widgets from it; from then on the edit slots
 * write each change into the block in memory and restart a single-shot timer. When the timer
 * fires, rebuildPreview grabs the block into an image, and paintEvent draws that image where
 * frameInfo lies. Only Save has the block store itself.
 */
#include "reportcfg/NReportInfoEditBase.h"

#include "nControls/BoundedTextEdit.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/NReport.h"
#include "reports/NReportInfoBase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr int ReportWidth = NReport::PageWidth;
// Index in comboTestDoctor of the one mode that disables the caption field. The combo index itself
// is the mode handed to the block, so the order of the list entries matters.
constexpr int DoctorLineHidden = 3;

} // namespace

NReportInfoEditBase::NReportInfoEditBase(QWidget *parent) : QFrame(parent)
{
    // refreshPreview starts this timer unchecked, so it has to exist before any slot or show
    // event. SLOT() is resolved by name at run time: renaming rebuildPreview alone would still
    // compile.
    m_previewTimer = ReportCfgSupport::previewTimer(this, SLOT(rebuildPreview()));
}

NReportInfoEditBase::~NReportInfoEditBase() = default;

// The named widgets must exist by now. The text limit and the alignment group are set up before
// loadControls, which relies on both.
void NReportInfoEditBase::initEditor(NReportInfoBase *info)
{
    // Until this is set, the combo and text box slots return at once, so signals sent while a form
    // is being built change nothing.
    m_info = info;
    child<QPushButton>("btnSave")->setDefault(true);
    // The fixed text is plain (a paste brings its words, never its
    // pictures) and one line of the block.
    child<BoundedTextEdit>("textEditContent")
        ->setPlainLimit(NReportInfoBase::FixedTextChars, NReportInfoBase::FixedTextLines);
    // The ids 0, 1 and 2 are the alignment values themselves: checkedId() goes to the block and
    // its stored value picks the button.
    m_alignGroup.addButton(child<QPushButton>("btnLeft"), 0);
    m_alignGroup.addButton(child<QPushButton>("btnCenter"), 1);
    m_alignGroup.addButton(child<QPushButton>("btnRight"), 2);
    connect(&m_alignGroup, &QButtonGroup::idClicked, this,
            &NReportInfoEditBase::onTextContentAlignGroupCheck);
    loadControls();
}

void NReportInfoEditBase::setEnabledOn(const char *name, bool on)
{
    if (QWidget *w = child<QWidget>(name))
        w->setEnabled(on);
}

// Setting the combo index and the text box runs their slots, which hand the
// loaded values straight back; the switches are set without a click.
void NReportInfoEditBase::loadControls()
{
    m_info->setDemoData();

    QString caption;
    const int mode = m_info->testDoctor(caption);
    // Caption before index: the index slot reads this field back into the block and would
    // otherwise store the caption the field held before.
    child<QLineEdit>("editTestDoctor")->setText(caption);
    child<QComboBox>("comboTestDoctor")->setCurrentIndex(mode);
    // Needed although the index slot does the same, because setCurrentIndex emits nothing when the
    // index is already current.
    setEnabledOn("editTestDoctor", mode != DoctorLineHidden);

    const bool sign = m_info->doctorSign(caption);
    child<QPushButton>("btnDoctorSign")->setChecked(sign);
    child<QLineEdit>("editDoctorSign")->setText(caption);
    setEnabledOn("editDoctorSign", sign);

    loadOwnControls();

    child<QPushButton>("btnTestDevice")->setChecked(m_info->testDeviceShow());
    child<QPushButton>("btnTestNumber")->setChecked(m_info->testNumberShow());
    child<QPushButton>("btnTestDate")->setChecked(m_info->testDateShow());
    child<QPushButton>("btnPrintDate")->setChecked(m_info->printDateShow());

    QString text;
    int align = 0;
    const bool show = m_info->textContent(text, align);
    // Alignment and switch go in before the text, since the text box's slot hands all three to the
    // block and would otherwise overwrite the stored two with what the form held. An alignment
    // without a button leaves the buttons as they are.
    if (QAbstractButton *button = m_alignGroup.button(align))
        button->setChecked(true);
    child<QPushButton>("btnTextContent")->setChecked(show);
    child<BoundedTextEdit>("textEditContent")->setLimitedPlainText(text);
    for (const char *name : {"textEditContent", "btnLeft", "btnCenter", "btnRight"})
        setEnabledOn(name, show);
}

void NReportInfoEditBase::applyTextContent()
{
    m_info->setTextContent(child<QPushButton>("btnTextContent")->isChecked(),
                           child<QTextEdit>("textEditContent")->toPlainText(),
                           m_alignGroup.checkedId());
    refreshPreview();
}

void NReportInfoEditBase::onTextContentAlignGroupCheck(int)
{
    applyTextContent();
}

void NReportInfoEditBase::on_comboTestDoctor_currentIndexChanged(int index)
{
    if (!m_info)
        return;
    m_info->setTestDoctor(index, child<QLineEdit>("editTestDoctor")->text());
    setEnabledOn("editTestDoctor", index != DoctorLineHidden);
    refreshPreview();
}

// textEdited comes from typing and not from setText, so loading a caption does not pass through
// here.
void NReportInfoEditBase::on_editTestDoctor_textEdited(const QString &text)
{
    m_info->setTestDoctor(child<QComboBox>("comboTestDoctor")->currentIndex(), text);
    refreshPreview();
}

void NReportInfoEditBase::on_btnDoctorSign_clicked(bool checked)
{
    m_info->setDoctorSign(checked, child<QLineEdit>("editDoctorSign")->text());
    setEnabledOn("editDoctorSign", checked);
    refreshPreview();
}

void NReportInfoEditBase::on_editDoctorSign_textEdited(const QString &text)
{
    m_info->setDoctorSign(child<QPushButton>("btnDoctorSign")->isChecked(), text);
    refreshPreview();
}

void NReportInfoEditBase::on_btnTestDevice_clicked(bool checked)
{
    m_info->setTestDeviceShow(checked);
    refreshPreview();
}

void NReportInfoEditBase::on_btnTestNumber_clicked(bool checked)
{
    m_info->setTestNumberShow(checked);
    refreshPreview();
}

void NReportInfoEditBase::on_btnTestDate_clicked(bool checked)
{
    m_info->setTestDateShow(checked);
    refreshPreview();
}

void NReportInfoEditBase::on_btnPrintDate_clicked(bool checked)
{
    m_info->setPrintDateShow(checked);
    refreshPreview();
}

void NReportInfoEditBase::on_btnTextContent_clicked(bool checked)
{
    for (const char *name : {"textEditContent", "btnLeft", "btnCenter", "btnRight"})
        setEnabledOn(name, checked);
    applyTextContent();
}

void NReportInfoEditBase::on_textEditContent_textChanged()
{
    if (m_info)
        applyTextContent();
}

// The notice appears either way, but the dialog ends only after a successful save; after a failure
// the edits stay on screen for another try.
void NReportInfoEditBase::on_btnSave_clicked()
{
    QString problem;
    const bool saved = m_info->save(&problem);
    if (ReportCfgSupport::showSaveResult(saved, savedText(), problem))
        ReportCfgSupport::endParentDialog(this, true);
}

void NReportInfoEditBase::on_btnCancel_clicked()
{
    ReportCfgSupport::endParentDialog(this, false);
}

// Starting a running timer restarts it: changes at 0, 100 and 200 ms give one rebuild, at about
// 350 ms.
void NReportInfoEditBase::refreshPreview()
{
    m_previewTimer->start();
}

void NReportInfoEditBase::rebuildPreview()
{
    QWidget *frame = child<QWidget>("frameInfo");
    m_previewImage = ReportCfgSupport::grabScaled(m_info, ReportWidth, m_info->contentHeight(),
                                                  frame->size());
    update();
}

void NReportInfoEditBase::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    ReportCfgSupport::paintCentred(painter, child<QWidget>("frameInfo")->geometry(),
                                   m_previewImage);
    // QFrame::paintEvent opens a painter of its own on this widget, and a widget can have only one
    // active at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void NReportInfoEditBase::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The frame may get its final size only when shown, and the miniature is scaled to that size.
    refreshPreview();
}
