#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QString>

class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class NAudiometerFormEntry;
}

// Typing a pure-tone result by hand: a table per conduction kind and ear
// with a level row, a masking row and a response row, and the chart that
// shows every entry at once. Loads and gives back the two ears' point texts.
class NAudiometerFormEntry : public QFrame {
    Q_OBJECT

public:
    explicit NAudiometerFormEntry(QWidget *parent = nullptr);
    ~NAudiometerFormEntry() override;

    void setData(const QString &leftText, const QString &rightText);
    QString leftDataText() const;
    QString rightDataText() const;

public slots:
    void on_btnFinish_clicked();
    void on_tableAirL_itemChanged(QTableWidgetItem *item);
    void on_tableAirR_itemChanged(QTableWidgetItem *item);
    void on_tableBoneL_itemChanged(QTableWidgetItem *item);
    void on_tableBoneR_itemChanged(QTableWidgetItem *item);
    void on_tableSPKL_itemChanged(QTableWidgetItem *item);
    void on_tableSPKR_itemChanged(QTableWidgetItem *item);

private:
    static constexpr int TableCount = 6;

    // The tables in page order: air, bone, sound field; left before right.
    struct Table {
        QTableWidget *widget;
        bool isLeft;
        int row; // the audiogram row it writes
        QButtonGroup *maskGroup;
        QButtonGroup *responseGroup;
    };

    void addCheckRows(QTableWidget *table, QButtonGroup *maskGroup, QButtonGroup *responseGroup);
    QWidget *makeCheckCell(bool checked, int id, QButtonGroup *group);
    void sendColumn(int table, int column);
    void itemChanged(int table, QTableWidgetItem *item);
    void loadTable(int table);

    Ui::NAudiometerFormEntry *ui;
    QButtonGroup groups[TableCount * 2];
    Table tables[TableCount];
};
