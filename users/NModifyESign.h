#pragma once

#include <QFrame>

class SignatureBox;

namespace Ui {
class NModifyESign;
}

// Changes the electronic signature of one account: a picture file, a drawing
// from the designer, or none.
class NModifyESign : public QFrame {
    Q_OBJECT

public:
    NModifyESign(const QString &loginName, QWidget *parent = nullptr);
    ~NModifyESign() override;

    SignatureBox *signatureBox() const { return box; }

private slots:
    void on_btnModify_clicked();
    void on_btnCancel_clicked();
    void on_btnFromPic_clicked();
    void on_btnDesign_clicked();
    void on_btnEdit_clicked();
    void on_btnDel_clicked();

private:
    Ui::NModifyESign *ui;
    SignatureBox *box;
};
