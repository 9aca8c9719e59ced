/*
 * Declares the page that takes a new account's details and stores them when Add is clicked. The
 * slots follow Qt's on_object_signal naming, by which setupUi connects them, so renaming a slot or
 * its widget breaks the connection without a compile error.
 */
#pragma once

#include <QFrame>

class SignatureBox;

namespace Ui {
class NAddUserPage;
}

// Creates an operator account: login name, password twice, the physician's
// display name and, optionally, an electronic signature.
class NAddUserPage : public QFrame {
    Q_OBJECT

public:
    explicit NAddUserPage(QWidget *parent = nullptr);
    ~NAddUserPage() override;

    SignatureBox *signatureBox() const { return box; }

private slots:
    void on_btnAdd_clicked();
    void on_btnCancel_clicked();
    void on_btnFromPic_clicked();
    void on_btnDesign_clicked();
    void on_btnEdit_clicked();
    void on_btnDel_clicked();
    void on_editUserName_textEdited(const QString &text);
    void on_editPassword_textEdited(const QString &text);
    void on_editPasswordConfirm_textEdited(const QString &text);
    void on_editDoctorName_textEdited(const QString &text);

private:
    // Stops at the first failed check, after showing it through refuse.
    bool checkFields(const QString &loginName);
    void refuse(QWidget *field, const QString &text);

    Ui::NAddUserPage *ui;
    SignatureBox *box;
};
