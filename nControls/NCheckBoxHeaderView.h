#pragma once

#include <QHeaderView>

// A table header with a check box in one section; pressing that section
// toggles the box and emits checkStausChange, so a page can check or clear
// every row. setChecked sets the box back without a signal.
class NCheckBoxHeaderView : public QHeaderView {
    Q_OBJECT

public:
    NCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent = nullptr);

    void setChecked(bool on);
    bool checked() const { return isChecked; }

signals:
    void checkStausChange(bool isChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int checkColumn;
    bool isChecked = false;
};
