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

    // Items of any length: the box keeps its size; its list widens to the
    // widest item, up to the width of the box's screen, and shows a longer
    // one as far as that holds. No more of an item is measured than the
    // screen shows.
    void setItemsOfAnyLength();

private:
    int itemsWidth(int room) const;
    QRect keptOnScreen(QRect list) const;

    bool m_itemsOfAnyLength = false;
    QAbstractItemView *popupView;
    QWidget *popupContainer;
};
