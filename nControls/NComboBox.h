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

    // Items of any length: neither the box nor its list grows with them,
    // the list shows each item as far as the box's width does.
    void setWidthFromBoxOnly();

private:
    bool m_widthFromBoxOnly = false;
    QAbstractItemView *popupView;
    QWidget *popupContainer;
};
