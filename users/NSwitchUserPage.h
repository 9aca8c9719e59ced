#pragma once

#include <QFrame>

namespace Ui {
class NSwitchUserPage;
}

// Lets another operator take over the running station: account and password.
class NSwitchUserPage : public QFrame {
    Q_OBJECT

public:
    explicit NSwitchUserPage(QWidget *parent = nullptr);
    ~NSwitchUserPage() override;

private slots:
    void on_btnSwitch_clicked();
    void on_btnExit_clicked();
    void on_comboName_currentIndexChanged(int index);
    void on_editPassword_textEdited(const QString &text);

private:
    Ui::NSwitchUserPage *ui;
};
