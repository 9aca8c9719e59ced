/*
 * Runs the noise-deafness evaluation page: it lists a subject's pure-tone tests, evaluates the
 * ticked ones and stores the result. loadTests fills the list from the database and viewTest from
 * a saved evaluation, both after prepareList has emptied it. A change of selection leads to
 * recalculate, which collects the ticked rows into selectedRows, runs the calculation and signals
 * the outcome. saveTest and analysisText then work from that last run, so they must follow it.
 */
#include "audiometry/NONIDTest.h"
#include "ui_NONIDTest.h"

#include "audiometry/NPureToneTestChart.h"
#include "audiometry/ONIDRecordText.h"
#include "audiometry/TestDateAge.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "nControls/FoldingPanel.h"
#include "nControls/NItemTestToONID.h"
#include "nControls/NPreviewDialog.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QEvent>
#include <QTabBar>

NONIDTest::NONIDTest(QWidget *parent) : QFrame(parent), ui(new Ui::NONIDTest)
{
    ui->setupUi(this);
    loadSettings();
    ui->frameHide->hide();
    ui->frameONIDTotal->hide();
}

NONIDTest::~NONIDTest()
{
    // Created without a parent in prepareList, so no widget tree frees it.
    delete detailChart;
    for (NItemTestToONID *row : qAsConst(rows))
        row->deleteLater();
    delete ui;
}

// Removes at most one newline; further ones stay.
QString NONIDTest::chopTrailingNewline(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) ? text.left(text.size() - 1) : text;
}

// Only sets flags on the calculation. They show in the results from the next recalculate on.
void NONIDTest::loadSettings()
{
    SettingsFile ini(categoryIniPath('A'));
    calculation.setShowBHFTA(ini.flag(QStringLiteral("Test/BHFTA")));
    calculation.setShowMTWV(ini.flag(QStringLiteral("Test/MTWV")));
    calculation.setShowHFA(ini.flag(QStringLiteral("Test/HighFreqAvr")));
    calculation.setShowSFA(ini.flag(QStringLiteral("Test/SpeechFreqAvr")));
    calculation.setGradingSuggestion(ini.flag(QStringLiteral("Test/GradingSuggestion")));
}

void NONIDTest::reloadSettings()
{
    loadSettings();
}

void NONIDTest::prepareList(const SubjectInfo &subject)
{
    if (!detailChart)
        detailChart = new NPureToneTestChart;
    int years = 0;
    subject.ageText(&years);
    detailChart->setAgeSex(years, subject.isMale());
    clearTests();
    // A new list starts without the count of the previous one.
    ui->labelTitle->setText(QStringLiteral("纯音听力测试记录"));
    ui->tabWidget->setCurrentWidget(ui->tabCriteria);
}

void NONIDTest::clearTests()
{
    // Deferred deletion lets a row finish a signal it may be emitting. Clearing both lists below
    // drops the pointers before the rows are gone.
    for (NItemTestToONID *row : qAsConst(rows))
        row->deleteLater();
    ui->widgetTest->clear();
    rows.clear();
    selectedRows.clear();
    ui->frameONIDTotal->hide();
}

NItemTestToONID *NONIDTest::addTestItem()
{
    auto *row = new NItemTestToONID(ui->widgetTest);
    connect(row, &NItemTestToONID::signal_itemSelectChanged, this, &NONIDTest::recalculate);
    connect(row, &NItemTestToONID::signal_itemView, this, &NONIDTest::onItemView);
    rows << row;
    ui->widgetTest->addTestToONIDItem(row);
    return row;
}

// Lists the subject's tests newest first, numbered from 1. SubType 0 keeps out evaluations, which
// saveTest stores as 1. A failed query leaves the list empty. Unlike viewTest, this does not call
// recalculate itself; evaluation waits for a row to report a changed selection.
void NONIDTest::loadTests(const SubjectInfo &subject)
{
    prepareList(subject);
    QList<QStringList> found;
    const QString category = AppGlobals::deviceCategory
                                 ? QString(QLatin1Char(AppGlobals::deviceCategory))
                                 : QString();
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select TestNumber,TestDateTime,TestDevSN,TestData,DataDesc "
                                   "from TTestDataInfo where TestDevCategroy==? and SubType==0 "
                                   "and SubjectId==? order by TestDateTime desc"),
                    {category, subject.subjectId}, 5, found))
        return;
    // Switched off only after the early return above, so a failed query cannot leave it off.
    ui->widgetTest->setAutoLayout(false);
    for (int i = 0; i < found.size(); ++i) {
        const QStringList &test = found.at(i);
        NItemTestToONID *row = addTestItem();
        ONIDTestRecord record;
        record.setTestInfo(i + 1, test.at(0), test.at(1), modelDigitFromSN(test.at(2)));
        // Corrections for age at the test's date, not today's.
        record.setAgeSex(ageYearsOnTestDate(subject, test.at(1)), subject.isMale());
        record.setPureToneData(test.at(3));
        row->setTestInfo(record, test.at(2), test.at(4));
        row->setPureToneData(test.at(3));
        // A damaged test stays in the list but is marked, so the user can see that it exists.
        if (!isPureToneTextSound(test.at(3)))
            row->setDataDamaged();
    }
    ui->widgetTest->setAutoLayout(true);
}

void NONIDTest::viewTest(const SubjectInfo &subject, const TestInfo &test)
{
    prepareList(subject);
    ui->widgetTest->setAutoLayout(false);
    const QStringList records = splitOnidDataText(test.testData, false);
    for (int i = 0; i < records.size(); ++i)
        addTestItem()->setRecordText(i + 1, records.at(i));
    ui->widgetTest->setAutoLayout(true);
    recalculate();
}

// Starts from scratch on each change: the old total is hidden and the calculation cleared before
// the ticked rows are passed in list order, which after loadTests is newest first.
void NONIDTest::recalculate()
{
    ui->frameONIDTotal->hide();
    selectedRows.clear();
    calculation.clear();
    QList<ONIDTestRecord> records;
    for (NItemTestToONID *row : qAsConst(rows)) {
        if (row->isChecked()) {
            records << row->record();
            selectedRows << row;
        }
    }
    ui->labelTitle->setText(QStringLiteral("%1(%2 %3 %4)")
                                .arg(QStringLiteral("纯音听力测试记录"), QStringLiteral("已选"),
                                     QString::number(selectedRows.size()), QStringLiteral("条")));
    calculation.setTests(records);
    calculationOk = calculation.calculate();
    // Tested apart from calculationOk, since combined thresholds can be shown even when no grade
    // was reached.
    if (calculation.hasTotal()) {
        ui->frameONIDTotal->setTotal(calculation.totalTitle(false), calculation.totalRecord());
        ui->frameONIDTotal->show();
    }
    emit signal_setFinishEnabeld(calculationOk);
    // With no tests selected analysisText returns an empty string, and sending it replaces the
    // diagnosis of the previous selection.
    if (calculationOk || calculation.state() == NONIDCalculation::SelectionFailed ||
        calculation.state() == NONIDCalculation::NotNoiseDeafness ||
        calculation.state() == NONIDCalculation::NoTests)
        emit signal_updateAuxiliaryDiagnosis(analysisText());
}

// Builds the diagnosis from the last recalculate: notes, advice and a blank line before the
// diagnosis text, or the notes alone when the selection failed. Other states give an empty string.
QString NONIDTest::analysisText() const
{
    if (calculationOk || calculation.state() == NONIDCalculation::NotNoiseDeafness) {
        // The advice leads, unless the conclusion already ends with it.
        const QString advice = calculation.conclusion().endsWith(calculation.advice())
                                   ? QString()
                                   : calculation.advice();
        QString head = chopTrailingNewline(calculation.notes()) + advice;
        // The blank line is added only when something stands above it.
        if (!head.isEmpty())
            head += QStringLiteral("\n\n");
        return head + calculation.diagnosisText();
    }
    if (calculation.state() == NONIDCalculation::SelectionFailed)
        return chopTrailingNewline(calculation.notes());
    return QString();
}

// Saves the rows of the last recalculate, not the current ticks read anew, so the stored records
// match the evaluated ones. Their texts are joined with "}{" for viewTest to split again. Three
// rows give the description 噪声聋报告:统计3次. Returns the result of the insert.
bool NONIDTest::saveTest(const QString &subjectId, TestInfo &test)
{
    QStringList records;
    for (NItemTestToONID *row : qAsConst(selectedRows))
        records << row->recordText();
    test.testData = records.join(QStringLiteral("}{"));
    test.subType = 1;
    test.dataDesc = QStringLiteral("%1%2%3").arg(QStringLiteral("噪声聋报告:统计"),
                                                 QString::number(selectedRows.size()),
                                                 QStringLiteral("次"));
    test.testDevCategroy = 'A';
    return test.insertToDb(subjectId);
}

void NONIDTest::onItemView(NItemTestToONID *row)
{
    // No chart exists before prepareList, and a row already dropped by clearTests may still be
    // waiting for deletion.
    if (!detailChart || !rows.contains(row))
        return;
    detailChart->loadSettings(false, false);
    const ONIDTestRecord record = row->record();
    // The audiogram of that test, corrected for the age it was taken at.
    detailChart->setAgeSex(record.age, record.isMale);
    NPreviewDialog dialog(60, true, nullptr);
    // One chart serves all rows, so the previous test's curves have to go first.
    detailChart->clearAll();
    const QStringList ears = row->pureToneData().split(QStringLiteral("}{"));
    // value() yields an empty string when a part is missing, where at() would fail on a text
    // without the separator.
    detailChart->setData(ears.value(0), ears.value(1));
    detailChart->resize(1213, 658);
    // grab renders the chart without showing it, so the dialog displays a still image.
    dialog.setImage(detailChart->grab(QRect(0, 0, 1213, 658)).toImage());
    dialog.exec();
}

void NONIDTest::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Only the width follows the scroll area; the height is kept, as it belongs to the list's
    // content.
    ui->widgetTest->resize(ui->scrollArea->width() - 10, ui->widgetTest->height());
}

void NONIDTest::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Centred here because the frame's width is not yet settled in the constructor.
    ui->btnHide->move((ui->frameMore->width() - ui->btnHide->width()) / 2, 2);
}

// setupUi connects slots by the on_object_signal name pattern, so rename this together with the
// button. eventFilter calls it too.
void NONIDTest::on_btnHide_clicked()
{
    FoldingPanel::collapse(ui->frameMore, ui->tabWidget);
}

void NONIDTest::on_tabWidget_tabBarClicked(int index)
{
    // The tab bar emits this signal before it switches tabs, so currentIndex() is still the old
    // one. Clicking the current tab of an open panel therefore does nothing, while another tab, or
    // any click on a collapsed panel, expands it.
    const bool sameTab = index == ui->tabWidget->currentIndex();
    if (!sameTab || FoldingPanel::isCollapsed(ui->tabWidget))
        FoldingPanel::expand(ui->frameMore, ui->tabWidget);
}

// Makes frameHide act like a button: grey under the mouse, white otherwise, and collapsing the
// panel on release. Events are passed on to the base class, not consumed.
bool NONIDTest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->frameHide) {
        switch (event->type()) {
        case QEvent::Enter:
            setStyleProperty(ui->frameHide, "BG", QStringLiteral("gray"));
            break;
        case QEvent::Leave:
            setStyleProperty(ui->frameHide, "BG", QStringLiteral("white"));
            break;
        case QEvent::MouseButtonRelease:
            on_btnHide_clicked();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
