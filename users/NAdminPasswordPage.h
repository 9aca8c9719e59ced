#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

// Asks for the administrator's password before an account is created from
// the login page, once any account exists: otherwise anyone at the login
// window could give themselves an account.
class NAdminPasswordPage : public QFrame {
    Q_OBJECT

public:
    explicit NAdminPasswordPage(QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return editPassword; }

private:
    void confirm();

    QLineEdit *editPassword;
    QLabel *labelErrorText;
};
