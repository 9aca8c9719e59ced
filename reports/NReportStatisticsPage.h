#pragma once

#include "reports/StatisticsQuery.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>

class NCheckBoxHeaderView;
class QListWidgetItem;
class StatisticsCellDelegate;
class StatisticsTableModel;

namespace Ui {
class NReportStatisticsPage;
}

// The batch operation and statistics page: filters over the stored tests, the
// result table with a tick box per row, the column choice kept in system.ini,
// and the batch actions over the ticked tests (print, upload, report files,
// spreadsheet). Lives for one opening of its dialog.
class NReportStatisticsPage : public QFrame {
    Q_OBJECT

public:
    explicit NReportStatisticsPage(QWidget *parent = nullptr);
    ~NReportStatisticsPage() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onHeaderChecked(bool isChecked);
    void onCheckBoxChecked();
    void on_listDispColItem_itemChanged(QListWidgetItem *item);
    void on_btnStatistic_clicked();
    void on_btnSaveAs_clicked();
    void on_comboPeriod_currentIndexChanged(int index);
    void on_btnUpload_clicked();
    void on_btnExport_clicked();
    void on_btnPrint_clicked();
    void on_dateTimeStart_dateTimeChanged(const QDateTime &dateTime);
    void on_dateTimeEnd_dateTimeChanged(const QDateTime &dateTime);

private:
    void updateTitle();
    void fillTable();
    void applyColumns();
    void applyDispCol(const QString &dispCol);
    void setTableColumns();
    void stretchColumns();
    void fitColumns();
    void showUnreadTexts(const QString &failure);
    QStringList checkedColumnLabels() const;
    QList<int> displayedColumnCodes() const;
    void makeStatisticsIndexes();
    void loadDoctors();
    void loadKinds();
    void loadDevices();
    void loadSettings();
    void saveSettings();
    void selectionChanged(int previous);
    QStringList checkedTestNumbers() const;
    void batchAction(int action);
    void exportTable(const QString &fileName);
    void showSummary(const QString &text);

    Ui::NReportStatisticsPage *ui;
    NCheckBoxHeaderView *checkHeader = nullptr;
    StatisticsTableModel *tableModel = nullptr;
    StatisticsCellDelegate *cellDelegate = nullptr;
    QStringList columnNames;
    QStringList headerLabels;
    QStringList kindNames;
    StatisticsRows resultRows;
    QHash<QString, QString> deviceAliases;
    QString savePath;
    int checkedCount = 0;
    bool periodUpdating = true;
    bool columnsReady = true;
    bool filling = false; // the rows are being shown, and fitted once after

    bool indexesMade = false;
};
