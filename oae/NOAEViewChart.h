#pragma once

#include <QFrame>

class NOAEGraph;
class OAEDataInfo;

namespace Ui {
class NOAEViewChart;
}

// One whole OAE screening record as four band graphs: TEOAE left and right
// above, DPOAE left and right below. A kind with no tested ear hides its row.
// Three drawing styles for its three owners: the record list row, the
// result page and the report page. The display options come from oae.ini.
class NOAEViewChart : public QFrame {
    Q_OBJECT

public:
    explicit NOAEViewChart(QWidget *parent = nullptr);
    ~NOAEViewChart() override;

    // Set before the data: the graphs build their captions for the style in
    // force when the data arrive.
    void setItemStyle(bool showChart, bool showTable);
    void setScreenStyle(bool showChart, bool showTable);
    void setReportStyle(bool showChart, bool showTable);
    // The least height of a report chart whose graphs show their caption,
    // their whole 30 dB scale with the 10 dB labels apart, and their table.
    static int leastReportHeight();

    // fixHeight (list rows): the frame takes 120 px per shown row.
    void setData(const OAEDataInfo &info, bool fixHeight);
    void setDisplayOptions(int chartMode, bool numberDisp, bool throughAreaDisp);
    // The built-in sample record, every section tested and passed.
    void setDemoData();
    void loadSettings();
    void reloadSettings();

    // The four graphs in the order TEOAE left, TEOAE right, DPOAE left,
    // DPOAE right.
    QList<NOAEGraph *> graphs() const;

    static const QString &sampleRecordText();

private:
    void setStyleAll(int target, bool showChart, bool showTable);

    Ui::NOAEViewChart *ui;
};
