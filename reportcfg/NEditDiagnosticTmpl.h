#pragma once

#include "nControls/StoredTextInBox.h"

#include <QFrame>

namespace Ui {
class NEditDiagnosticTmpl;
}

// The editor of one diagnosis template (title, content, remark), shown in
// an NDialog that it ends itself. Empty titles and contents are refused. A
// title is one line; a title, content or remark stored beyond what its box
// holds is saved whole unless the operator changes it.
class NEditDiagnosticTmpl : public QFrame {
    Q_OBJECT

public:
    explicit NEditDiagnosticTmpl(QWidget *parent = nullptr);
    ~NEditDiagnosticTmpl() override;

    void setTemplate(bool isAdd, const QString &title, const QString &content,
                     const QString &remark);
    QString title() const;
    QString content() const;
    QString remark() const;

private slots:
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void on_editTitle_textEdited(const QString &text);
    void on_editContant_textChanged();

private:
    Ui::NEditDiagnosticTmpl *ui;
    StoredTextInBox storedTitle;
    StoredTextInBox storedContent;
    StoredTextInBox storedRemark;
};
