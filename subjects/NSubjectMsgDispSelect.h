#pragma once

#include <QFrame>
#include <QString>

namespace Ui {
class NSubjectMsgDispSelect;
}

// The small page on which the operator picks the optional columns of the
// subject list. The six fixed columns are listed checked and cannot be
// changed; items 4, 5 and 6 (phone, identity number, allergy) follow flags.
class NSubjectMsgDispSelect : public QFrame {
    Q_OBJECT

public:
    NSubjectMsgDispSelect(const QString &flags, QWidget *parent = nullptr);
    ~NSubjectMsgDispSelect() override;

    // "1" or "0" for items 4, 5 and 6, in this order.
    QString columnFlags() const;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui::NSubjectMsgDispSelect *ui;
};
