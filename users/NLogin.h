#pragma once

#include <QFrame>

class ImageViewLabel;
class QLineEdit;

namespace Ui {
class NLogin;
}

// The login page: account, password and the kind of device to work with.
// A successful login sets AppGlobals::loginName (and, for an operator,
// AppGlobals::deviceCategory) and accepts the dialog that holds the page.
class NLogin : public QFrame {
    Q_OBJECT

public:
    explicit NLogin(QWidget *parent = nullptr);
    ~NLogin() override;

private slots:
    void on_btnLogin_clicked();
    void on_comboName_currentIndexChanged(int index);
    void on_editPassword_textEdited(const QString &text);
    void on_comboDeviceType_currentIndexChanged(const QString &text);
    void on_btnAddUser_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fillLoginNames();
    void fillDeviceTypes();
    void clearMarks();
    void showError(const QString &text, QWidget *marked = nullptr);
    void acceptLogin();
    void focusNextField();
    static QString upgradeFailedText();

    Ui::NLogin *ui;
    ImageViewLabel *modelPictures;
    char shownCategory = 0;
    bool upgradeFailed = false;
};
