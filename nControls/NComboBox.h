#pragma once

#include <QComboBox>

class QAbstractItemView;

// A combo box whose drop-down list is a frameless, translucent pop-up a
// little wider than the box, with a faint two-line outline.
class NComboBox : public QComboBox {
public:
    explicit NComboBox(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showPopup() override;

private:
    QAbstractItemView *popupView;
    QWidget *popupContainer;
};
