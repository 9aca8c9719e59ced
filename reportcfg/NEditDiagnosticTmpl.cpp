/*
 * Edits the texts of one template inside a dialog. setTemplate fills the boxes through the
 * StoredTextInBox members, and title, content and remark read back through the same members rather
 * than from the boxes. Saving checks the texts and ends the parent dialog as accepted, after which
 * the caller collects them with the three getters; the editor itself stores nothing.
 */
#include "reportcfg/NEditDiagnosticTmpl.h"

#include "ui_NEditDiagnosticTmpl.h"

#include "common/TextLayout.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/NReportInfoBase.h"

using ReportCfgSupport::endParentDialog;

namespace {

const char *const kErrorBorder = "QLineEdit{border:1px solid red }";

} // namespace

NEditDiagnosticTmpl::NEditDiagnosticTmpl(QWidget *parent)
    : QFrame(parent), ui(new Ui::NEditDiagnosticTmpl)
{
    ui->setupUi(this);
    ui->labelErr->clear();
    ui->btnSave->setDefault(true);
    // Templates are plain text (a paste brings its words, never its
    // pictures), and a content becomes a diagnosis: both hold what one does.
    for (BoundedTextEdit *box : {ui->editContant, ui->editRemark})
        box->setPlainLimit(NReportInfoBase::DiagnosisChars, NReportInfoBase::DiagnosisLines);
    // A title is what the pick lists show: one line, as long as a line of
    // the station's texts may be.
    ui->editTitle->setCharacterLimit(MaxLineChars);
    // Each member is tied to its box here, so setTemplate and the getters can be used only after
    // the constructor is done.
    storedTitle = StoredTextInBox(ui->editTitle);
    storedContent = StoredTextInBox(ui->editContant);
    storedRemark = StoredTextInBox(ui->editRemark);
}

NEditDiagnosticTmpl::~NEditDiagnosticTmpl()
{
    delete ui;
}

void NEditDiagnosticTmpl::setTemplate(bool isAdd, const QString &title, const QString &content,
                                      const QString &remark)
{
    if (isAdd) {
        storedTitle.show(QString());
        storedContent.show(QString());
        return;
    }
    storedTitle.show(title);
    storedContent.show(content);
    storedRemark.show(remark);
}

QString NEditDiagnosticTmpl::title() const
{
    return storedTitle.text();
}

QString NEditDiagnosticTmpl::content() const
{
    return storedContent.text();
}

QString NEditDiagnosticTmpl::remark() const
{
    return storedRemark.text();
}

// Clears the marks of the previous try, then checks title before content and stops at the first
// empty one, so one error shows at a time. An empty remark is allowed.
void NEditDiagnosticTmpl::on_btnSave_clicked()
{
    ui->labelErr->clear();
    ui->editTitle->setStyleSheet(QString());
    ui->editContant->setStyleSheet(QString());
    if (title().isEmpty()) {
        ui->editTitle->setStyleSheet(QLatin1String(kErrorBorder));
        ui->labelErr->setText(tr("模板标题不能为空"));
        return;
    }
    if (content().isEmpty()) {
        // The content box is a text edit, which the QLineEdit selector in kErrorBorder would not
        // match.
        ui->editContant->setStyleSheet(QStringLiteral("QTextEdit{border:1px solid red }"));
        ui->labelErr->setText(tr("模板内容不能为空"));
        return;
    }
    endParentDialog(this, true);
}

void NEditDiagnosticTmpl::on_btnCancel_clicked()
{
    endParentDialog(this, false);
}

// Typing removes the red border at once; the message in labelErr stays until the next save.
void NEditDiagnosticTmpl::on_editTitle_textEdited(const QString &)
{
    ui->editTitle->setStyleSheet(QString());
}

void NEditDiagnosticTmpl::on_editContant_textChanged()
{
    ui->editContant->setStyleSheet(QString());
}
