#include "reports/NReportStatisticsPage.h"
#include "ui_NReportStatisticsPage.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/RememberedValues.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"
#include "nControls/NCheckBoxHeaderView.h"
#include "nControls/ExportFileChoice.h"
#include "nControls/NDialog.h"
#include "nControls/NLoadingDialog.h"
#include "nControls/NMessageBox.h"
#include "nControls/WarningBox.h"
#include "nControls/TextRoom.h"
#include "reports/ReportOutputs.h"
#include "reports/StatisticsBatch.h"
#include "reports/StatisticsQuery.h"
#include "reports/StatisticsTableModel.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "storage/StatisticsIndexes.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kDispColKey = QStringLiteral("Statistics/DispCol");
const QString kSavePathKey = QStringLiteral("Statistics/SavePath");

// Where a file dialog starts for a stored folder: the folder itself, or the
// nearest one above it that is there, ending in its separator. A folder
// without its separator is taken by the dialog as a file in its parent, and
// Return would then write a file of the folder's name ("Documents.xls").
QString dialogStartFolder(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            break;
        path = up;
    }
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

NReportStatisticsPage::NReportStatisticsPage(QWidget *parent)
    : QFrame(parent), ui(new Ui::NReportStatisticsPage)
{
    ui->setupUi(this);
    if (AppGlobals::isEnglish()) {
        for (QPushButton *button : {ui->btnPrint, ui->btnExport, ui->btnUpload})
            button->setFixedWidth(105);
    }
    checkedCount = 0;
    periodUpdating = true;
    columnsReady = true;

    tableModel = new StatisticsTableModel(this);
    ui->tableData->setModel(tableModel);
    cellDelegate = new StatisticsCellDelegate(this);
    ui->tableData->setItemDelegate(cellDelegate);
    checkHeader = new NCheckBoxHeaderView(0, Qt::Horizontal, this);
    ui->tableData->setHorizontalHeader(checkHeader);
    // Qt makes a header of one's own unclickable; a click on a head sorts by
    // its column.
    checkHeader->setSectionsClickable(true);
    connect(checkHeader, &NCheckBoxHeaderView::checkStausChange, this,
            &NReportStatisticsPage::onHeaderChecked);
    connect(tableModel, &StatisticsTableModel::tickToggled, this,
            &NReportStatisticsPage::onCheckBoxChecked);
    connect(tableModel, &StatisticsTableModel::layoutChanged, this,
            &NReportStatisticsPage::fitColumns);
    // Shown after the paint, fit or sort that met the failure is over.
    connect(tableModel, &StatisticsTableModel::textsUnread, this,
            &NReportStatisticsPage::showUnreadTexts, Qt::QueuedConnection);
    ui->tableData->verticalHeader()->hide();
    ui->listDispColItem->installEventFilter(this);
    checkHeader->installEventFilter(this);
    setStyleProperty(ui->tableData->horizontalHeader(), "Header", "statistics");

    columnNames = statisticsColumnNames();
    kindNames = statisticsKindNames();

    ui->dateTimeStart->setDate(AppGlobals::currentDate);
    ui->dateTimeEnd->setDateTime(QDateTime(AppGlobals::currentDate, QTime(23, 59, 59)));

    loadDoctors();
    loadKinds();
    makeStatisticsIndexes();
    loadDevices();
    loadSettings();

    ui->btnUpload->setEnabled(false);
    ui->btnExport->setEnabled(false);
    ui->btnPrint->setEnabled(false);
    periodUpdating = false;
}

NReportStatisticsPage::~NReportStatisticsPage()
{
    ui->listDispColItem->removeEventFilter(this);
    checkHeader->removeEventFilter(this);
    disconnect(tableModel, nullptr, this, nullptr);
    saveSettings();
    delete ui;
}

bool NReportStatisticsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A drag inside the list moves an item without a change signal; the
    // drag object leaving the list is when the new order is there.
    if (watched == ui->listDispColItem && event->type() == QEvent::ChildRemoved
        && checkedColumnLabels() != headerLabels)
        applyColumns();
    // Filled columns fit their values; only the empty table shares its width.
    if (watched == checkHeader && event->type() == QEvent::Resize
        && tableModel->rowCount() == 0)
        stretchColumns();
    return QFrame::eventFilter(watched, event);
}

// A file without the statistics indexes gets them here once: some seconds
// on a large file, so the waiting notice shows while they are made. Where
// they cannot be made, a statistic reads by the single join.
void NReportStatisticsPage::makeStatisticsIndexes()
{
    if (!statisticsIndexesMissing(mainConnectionName())) {
        indexesMade = true;
        return;
    }
    NLoadingDialog loading(tr("正在统计测试数据，请稍候……"), false, parentWidget());
    loading.show();
    loading.repaint();
    indexesMade = ensureStatisticsIndexes(mainConnectionName());
}

void NReportStatisticsPage::loadDoctors()
{
    // Display names may repeat: each entry carries its login.
    QList<QPair<QString, QString>> doctors;
    for (auto it = AppGlobals::users.cbegin(); it != AppGlobals::users.cend(); ++it)
        doctors.append({it.value(), it.key()});
    std::sort(doctors.begin(), doctors.end());
    for (const auto &doctor : doctors)
        ui->comboTestDoctor->addItem(doctor.first, doctor.second);
    const int current = ui->comboTestDoctor->findData(AppGlobals::loginName);
    if (current > 0)
        ui->comboTestDoctor->setCurrentIndex(current);
}

void NReportStatisticsPage::loadKinds()
{
    ReportOutputs *outputs = reportOutputs();
    bool canUpload = false;
    if (AppGlobals::categoryNames.contains('A')) {
        ui->comboDevType->addItem(kindNames.at(0), 0);
        ui->comboDevType->addItem(kindNames.at(1), 1);
        canUpload = outputs->hasUploadChannel('A', 0) || outputs->hasUploadChannel('A', 1);
    }
    if (AppGlobals::categoryNames.contains('C')) {
        ui->comboDevType->addItem(kindNames.at(2), 2);
        canUpload = canUpload || outputs->hasUploadChannel('C', 0);
    }
    if (!canUpload)
        ui->btnUpload->hide();
    ui->comboDevType->setCurrentIndex(0);
}

void NReportStatisticsPage::loadDevices()
{
    QList<QStringList> rows;
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select SN,Alias from TDeviceInfo order by LastUsed desc"), 2,
                    rows))
        return;
    for (const QStringList &row : rows) {
        if (!deviceAliases.contains(row.at(0)))
            ui->comboTestDevice->addItem(row.at(1), row.at(0));
        deviceAliases.insert(row.at(0), row.at(1));
    }
    const int current = ui->comboTestDevice->findData(AppGlobals::deviceSN);
    if (current > 0 && !AppGlobals::deviceSN.isEmpty())
        ui->comboTestDevice->setCurrentIndex(current);
}

void NReportStatisticsPage::loadSettings()
{
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    savePath = settings.text(kSavePathKey);
    applyDispCol(settings.text(kDispColKey));
}

void NReportStatisticsPage::saveSettings()
{
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    settings.setValue(kDispColKey, displayColumnsText(displayedColumnCodes()));
    settings.setValue(kSavePathKey, savePath);
    saveRemembered(RememberedValue::StatisticsColumns, settings);
}

void NReportStatisticsPage::applyDispCol(const QString &dispCol)
{
    const QList<int> codes = parseDisplayColumns(dispCol);
    columnsReady = false;
    ui->listDispColItem->clear();
    auto addItem = [this](int code, Qt::CheckState state) {
        auto *item = new QListWidgetItem(columnNames.at(code), ui->listDispColItem);
        item->setCheckState(state);
    };
    for (int code : codes)
        addItem(code, Qt::Checked);
    for (int code = 0; code < StatisticsColumnCount; ++code)
        if (!codes.contains(code))
            addItem(code, Qt::Unchecked);
    headerLabels = checkedColumnLabels();
    setTableColumns();
    QHeaderView *header = ui->tableData->horizontalHeader();
    header->setMinimumHeight(30);
    header->setDefaultSectionSize(23);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    stretchColumns();
    columnsReady = true;
}

void NReportStatisticsPage::applyColumns()
{
    if (!columnsReady)
        return;
    headerLabels = checkedColumnLabels();
    setTableColumns();
    fillTable();
}

// The columns share the table's width evenly. Where a head would not fit its
// share, each column takes the room its head needs and what is left over is
// shared, so no head is cut; the table scrolls when even that is too wide.
void NReportStatisticsPage::stretchColumns()
{
    QHeaderView *header = ui->tableData->horizontalHeader();
    const int columns = header->count() - 1;
    QVector<int> heads(header->count());
    int needed = 0;
    int widest = 0;
    for (int c = 1; c <= columns; ++c) {
        heads[c] = columnHeadWidth(header, c);
        needed += heads[c];
        widest = qMax(widest, heads[c]);
    }
    const int room = header->width() - header->sectionSize(0);
    const bool evenShareFits = widest * columns <= room;
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int c = 1; c <= columns; ++c)
        header->setSectionResizeMode(c, evenShareFits ? QHeaderView::Stretch
                                                      : QHeaderView::Interactive);
    if (evenShareFits || columns <= 0)
        return;
    const int share = qMax(0, room - needed) / columns;
    for (int c = 1; c <= columns; ++c)
        header->resizeSection(c, heads.at(c) + share);
}

void NReportStatisticsPage::setTableColumns()
{
    tableModel->setColumns(headerLabels, displayedColumnCodes());
}

QStringList NReportStatisticsPage::checkedColumnLabels() const
{
    QStringList labels{QString()};
    for (int i = 0; i < ui->listDispColItem->count(); ++i) {
        QListWidgetItem *item = ui->listDispColItem->item(i);
        if (item->checkState() == Qt::Checked)
            labels << item->text();
    }
    return labels;
}

QList<int> NReportStatisticsPage::displayedColumnCodes() const
{
    QList<int> codes;
    for (const QString &label : headerLabels) {
        const int code = columnNames.indexOf(label);
        if (!label.isEmpty() && code >= 0)
            codes << code;
    }
    return codes;
}

void NReportStatisticsPage::on_listDispColItem_itemChanged(QListWidgetItem *)
{
    if (columnsReady)
        applyColumns();
}

void NReportStatisticsPage::on_comboPeriod_currentIndexChanged(int index)
{
    periodUpdating = true;
    const QDate today = AppGlobals::currentDate;
    ui->dateTimeStart->setDateTime(
        QDateTime(periodStartDate(index, today, ui->dateTimeStart->date()), QTime(0, 0)));
    ui->dateTimeEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    periodUpdating = false;
}

void NReportStatisticsPage::on_dateTimeStart_dateTimeChanged(const QDateTime &)
{
    if (!periodUpdating)
        ui->comboPeriod->setCurrentIndex(PeriodCustom);
}

void NReportStatisticsPage::on_dateTimeEnd_dateTimeChanged(const QDateTime &)
{
    if (!periodUpdating)
        ui->comboPeriod->setCurrentIndex(PeriodCustom);
}

void NReportStatisticsPage::on_btnStatistic_clicked()
{
    StatisticsFilter filter;
    filter.start = ui->dateTimeStart->dateTime();
    filter.end = ui->dateTimeEnd->dateTime();
    if (filter.end.toString(QStringLiteral("yyyyMMddHHmm"))
        < filter.start.toString(QStringLiteral("yyyyMMddHHmm"))) {
        showSummary(tr("统计时间段的结束时间早于开始时间，请重新选择。"));
        return;
    }
    if (ui->comboTestDoctor->currentIndex() > 0) {
        filter.byDoctor = true;
        filter.doctorLogin = ui->comboTestDoctor->currentData().toString();
    }
    if (ui->comboDevType->currentIndex() > 0)
        filter.kind = ui->comboDevType->currentData().toInt();
    if (ui->comboTestDevice->currentIndex() > 0) {
        filter.byDevice = true;
        filter.deviceSN = ui->comboTestDevice->currentData().toString();
    }
    // The rows of the last query go before the new ones are read, so a large
    // statistic is never held twice; the descriptions and diagnoses it read
    // stay for the new one while the file is unchanged.
    QSharedPointer<const KeptTexts> earlierTexts = resultRows.keptTexts();
    tableModel->setRows({}, StatisticsCells());
    resultRows.clear();
    // A failed read leaves no rows: the table is emptied with them, so no
    // batch action can run on the rows of an earlier query.
    const bool read = readStatisticsRows(filter, indexesMade, resultRows, earlierTexts);
    earlierTexts.reset();
    if (read && !resultRows.isEmpty()) {
        NLoadingDialog loading(tr("正在统计测试数据，请稍候……"), false, this);
        loading.show();
        repaint();
    }
    fillTable();
}

void NReportStatisticsPage::fillTable()
{
    QTableView *table = ui->tableData;
    table->setSortingEnabled(false);
    checkedCount = 0;
    checkHeader->setChecked(false);
    ui->btnUpload->setEnabled(false);
    ui->btnExport->setEnabled(false);
    ui->btnPrint->setEnabled(false);
    updateTitle();

    // What every row's texts share is taken once for the whole query.
    QHash<QString, QString> aliases = deviceAliases;
    for (auto it = AppGlobals::devices.cbegin(); it != AppGlobals::devices.cend(); ++it)
        aliases.insert(it.key(), it.value());
    tableModel->setRows(resultRows, StatisticsCells(aliases, AppGlobals::currentDate));
    // Sorted again as the operator last sorted it; fitted once below.
    filling = true;
    table->setSortingEnabled(true);
    filling = false;
    if (resultRows.isEmpty()) {
        stretchColumns();
        return;
    }
    fitColumns();
}

// Each column fits its head and its values as Qt fits a column to its
// contents: the rows in view and as many around them as the header's
// precision, fitted once when the rows are shown and again after each sort
// brings others into view. Fixed between fits, so a layout does not measure
// the rows again; each text is measured once.
void NReportStatisticsPage::fitColumns()
{
    if (filling || tableModel->rowCount() == 0)
        return;
    QTableView *table = ui->tableData;
    QHeaderView *header = table->horizontalHeader();
    const int rows = tableModel->rowCount();
    const int precision = header->resizeContentsPrecision();
    // The descriptions and diagnoses of the rows the fit looks at are read
    // in one statement before it measures them.
    const int top = qMax(0, table->rowAt(0));
    int bottom = table->rowAt(table->viewport()->height());
    if (!table->isVisible() || bottom < 0)
        bottom = precision < 0 ? rows - 1 : qMin(rows - 1, top + precision);
    const int around = precision < 0 ? rows : precision;
    tableModel->readShownTexts(qMax(0, top - around), qMin(rows - 1, bottom + around));
    cellDelegate->setFitting(true);
    for (int c = 1; c < tableModel->columnCount(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        table->resizeColumnToContents(c);
    }
    cellDelegate->setFitting(false);
}

void NReportStatisticsPage::showUnreadTexts(const QString &failure)
{
    showDbError(failure);
    ui->tableData->viewport()->update();
}

void NReportStatisticsPage::updateTitle()
{
    ui->labelTitle->setText(
        tr("统计结果") + statisticsCountText(AppGlobals::language, resultRows.size(), checkedCount));
}

void NReportStatisticsPage::onHeaderChecked(bool isChecked)
{
    const int rows = tableModel->rowCount();
    if (rows == 0) {
        // Nothing to tick: the header box stays as the rows are.
        checkHeader->setChecked(false);
        return;
    }
    const int previous = checkedCount;
    tableModel->setAllTicked(isChecked);
    ui->tableData->viewport()->update();
    checkedCount = isChecked ? rows : 0;
    selectionChanged(previous);
}

void NReportStatisticsPage::onCheckBoxChecked()
{
    const int previous = checkedCount;
    checkedCount = tableModel->tickedCount();
    const int rows = tableModel->rowCount();
    checkHeader->setChecked(rows > 0 && checkedCount == rows);
    selectionChanged(previous);
}

void NReportStatisticsPage::selectionChanged(int previous)
{
    if (checkedCount == previous)
        return;
    const bool any = checkedCount > 0;
    ui->btnUpload->setEnabled(any);
    ui->btnExport->setEnabled(any);
    ui->btnPrint->setEnabled(any);
    updateTitle();
}

QStringList NReportStatisticsPage::checkedTestNumbers() const
{
    QStringList numbers;
    for (int r = 0; r < tableModel->rowCount(); ++r) {
        if (tableModel->isTicked(r))
            numbers << tableModel->testNumber(r);
    }
    return numbers;
}

void NReportStatisticsPage::batchAction(int action)
{
    const QStringList numbers = checkedTestNumbers();
    if (numbers.isEmpty())
        return;
    const BatchOutcome outcome = runStatisticsBatch(action, numbers, AppGlobals::lastExportDir,
                                                    filterSuffix(AppGlobals::lastExportType),
                                                    confirmReplacingFiles);
    showSummary(batchSummary(outcome));
}

void NReportStatisticsPage::on_btnPrint_clicked()
{
    batchAction(BatchPrint);
}

void NReportStatisticsPage::on_btnUpload_clicked()
{
    batchAction(BatchUpload);
}

void NReportStatisticsPage::on_btnExport_clicked()
{
    QString dir = QFileDialog::getExistingDirectory(
        this, tr("选择导出目录"), dialogStartFolder(AppGlobals::lastExportDir),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    saveLastExport(dir, AppGlobals::lastExportType);
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::BatchExport, QString());
    dialog.setContent(&box, tr("导出选项"), false, false);
    if (dialog.exec() == QDialog::Accepted)
        batchAction(BatchSave);
}

void NReportStatisticsPage::on_btnSaveAs_clicked()
{
    const QString filter = tr("Excel工作簿 (*.xls)");
    const QString file = confirmedExportFile(
        QFileDialog::getSaveFileName(ui->tableData, tr("保存统计表"),
                                     dialogStartFolder(savePath), filter), filter,
        {filter});
    if (file.isEmpty())
        return;
    savePath = file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
    exportTable(file);
}

void NReportStatisticsPage::exportTable(const QString &fileName)
{
    // A text that could not be read is never written as an empty cell.
    QString failure;
    if (!tableModel->readTickedTexts(failure)) {
        showSummary(tr("统计表未能写入：%1\n%2").arg(QDir::toNativeSeparators(fileName), failure));
        return;
    }
    const int columns = tableModel->columnCount();
    QStringList names;
    for (int c = 1; c < columns; ++c)
        names << tableModel->headerData(c, Qt::Horizontal).toString();
    QList<QStringList> rows;
    for (int r = 0; r < tableModel->rowCount(); ++r) {
        if (!tableModel->isTicked(r))
            continue;
        QStringList cells;
        for (int c = 1; c < columns; ++c)
            cells << tableModel->text(r, c);
        rows << cells;
    }
    showSummary(saveStatisticsSheet(fileName, names, rows));
}

void NReportStatisticsPage::showSummary(const QString &text)
{
    if (text.isEmpty())
        return;
    showWarningBox(tr("提示"), text);
}
