#pragma once

#include <QFrame>

namespace Ui {
class NModifyPassword;
}

// Changes one account's password: the operator's own (old password needed)
// or, from the administrator's account list, a reset that sets a new one
// without ever showing or needing the old.
class NModifyPassword : public QFrame {
    Q_OBJECT

public:
    NModifyPassword(const QString &loginName, QWidget *parent = nullptr);
    ~NModifyPassword() override;

    // Turns the page into a reset: the old password is neither asked for nor
    // shown.
    void setResetUser();

private slots:
    void on_btnModify_clicked();
    void on_btnCancel_clicked();

private:
    bool checkFields();
    void refuse(QWidget *field, const QString &text);

    Ui::NModifyPassword *ui;
    QString accountName;
    bool resetMode = false;
};
