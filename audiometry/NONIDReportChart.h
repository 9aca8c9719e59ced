#pragma once

#include "audiometry/NONIDCalculation.h"

#include <QFrame>
#include <QList>

class NONIDTable;

// The chart of a noise-deafness report: one table per evaluated pure-tone
// test, stacked from the top as far as they fit, a line saying how many did
// not, and the combined result at the bottom. Filled once per report page.
class NONIDReportChart : public QFrame {
    Q_OBJECT

public:
    explicit NONIDReportChart(QWidget *parent = nullptr);
    ~NONIDReportChart() override;

    void setData(const QString &testData);
    void setDemoData();
    void reloadSettings();
    void setTotalTableShow(bool show);
    void setTotalTableRemarkShow(bool show);

    static QString sampleRecord();

    // For the layout's readers (the report page, tests).
    QList<NONIDTable *> recordTables() const { return tables; }
    NONIDTable *totalResultTable() const { return totalTable; }
    int hiddenTableCount() const { return hiddenCount; }
    // "4条记录被隐藏", or empty when every table fits.
    QString hiddenText() const;
    // The height that shows the first records' tables (the line saying how
    // many are hidden included) and the combined result.
    int heightFor(int records) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadSettings();
    void addTable(int number, const QString &recordText);
    void layoutTables();
    int tableSpaceEnd() const;

    QList<NONIDTable *> tables;
    NONIDCalculation calculation;
    NONIDTable *totalTable = nullptr;
    int hiddenCount = 0;
    int placedBottom = 0; // bottom edge of the last placed table
    bool totalTableShow = false;
    bool totalTableRemarkShow = false;
};
