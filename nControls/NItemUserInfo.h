#pragma once

#include <QFrame>

namespace Ui {
class NItemUserInfo;
}

// One account in the administrator's account list: login name, display name,
// whether a signature exists, how long ago the last login was, and the
// change-password and remove buttons, which it reports by signals.
class NItemUserInfo : public QFrame {
    Q_OBJECT

public:
    explicit NItemUserInfo(QWidget *parent = nullptr);
    ~NItemUserInfo() override;

    // row = [LoginName, DispName, LastLogin] as TUserInfo holds them.
    void setUserInfo(const QStringList &row);
    void setColumnWidths(int loginNameWidth, int dispNameWidth);
    QString loginName() const;
    QString dispName() const;
    int loginNameTextWidth() const;
    int dispNameTextWidth() const;
    void setCheckVisible(bool visible);

signals:
    void signal_itemResize();
    void signal_itemRemove(NItemUserInfo *item);
    void signal_itemModifyPassword(NItemUserInfo *item);

private slots:
    void on_btnEditPassword_clicked();
    void on_btnRemove_clicked();

private:
    Ui::NItemUserInfo *ui;
};
