/*
 * Shows one subject with its stored tests and carries out the operator's requests on them.
 * setSubjectInfo stores the subject first, and the text block and the test rows are then built
 * from that copy. testItems holds the rows of the last load, savedItems keeps the full list aside
 * while a kind filter is on, and clearTests resets both together with the filter. The texts are
 * fitted again when the page or the label changes width, with detailWidth and fittingDetail
 * keeping that from looping. Both deletions first find out whether the audiometer shows this
 * subject.
 */
#include "subjects/NSubjectRecord.h"

#include "ui_NSubjectRecord.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/NItemTestInfo.h"
#include "nControls/NMessageBox.h"
#include "nControls/WarningBox.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/MainWindowServices.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/RecordDetailText.h"
#include "subjects/SubjectPageLink.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QShowEvent>

namespace {

// The report kinds the filter offers, in this order.
const char *const kReportKinds[] = {"A_0", "A_1", "C_0"};
// Must equal the number of columns in the select of loadTests.
constexpr int kTestColumns = 12;
// The title row's back button, spacing and margins.
constexpr int kTitleRowBesides = 120;
// The whole remark's viewer.
const QSize kRemarkViewSize(760, 440);

} // namespace

NSubjectRecord::NSubjectRecord(QWidget *parent) : QFrame(parent), ui(new Ui::NSubjectRecord)
{
    ui->setupUi(this);
    ui->labelDetail->setTextFormat(Qt::RichText);
    ui->labelDetail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(ui->labelDetail, &QLabel::linkActivated, this, &NSubjectRecord::showWholeRemark);
    // The label can change width without a resize of the page, for instance when its layout
    // settles, so its own resize events are watched too.
    ui->labelDetail->installEventFilter(this);
    // Hidden first because updateONIDButton leaves the button as it is when the device category is
    // not 'A'.
    ui->btnStartONIDTest->hide();
    updateONIDButton();
    // These names are both the filter's entries and the way back to the key, so they must stay
    // distinct in every translation.
    reportKindNames.insert(QStringLiteral("A_0"), tr("纯音听力报告"));
    reportKindNames.insert(QStringLiteral("A_1"), tr("职业性噪声聋报告"));
    reportKindNames.insert(QStringLiteral("C_0"), tr("OAE耳声发射报告"));
}

NSubjectRecord::~NSubjectRecord()
{
    // Has to run before ui is deleted, since it empties widgets reached through ui.
    clearTests();
    delete ui;
}

void NSubjectRecord::setSubjectInfo(const SubjectInfo &info)
{
    subject = info;
    updateONIDButton();
    showSubjectInfo();
    loadTests();
}

void NSubjectRecord::updateONIDButton()
{
    if (AppGlobals::deviceCategory != 'A')
        return;
    ui->btnStartONIDTest->setVisible(AppGlobals::onidEnabled);
}

// Every value is fitted to the room the page gives it, so the page costs
// what it shows whatever the subject's texts hold.
void NSubjectRecord::showSubjectInfo()
{
    // The widths are those of the page's own size before it is first shown.
    {
        // Activating the layout may resize the label, whose resize event would call this method
        // again through eventFilter. The flag stops that, and the rollback restores it at the end
        // of the block.
        const QScopedValueRollback<bool> fitting(fittingDetail, true);
        layout()->activate();
    }
    const QString after = QStringLiteral("-") + tr("档案");
    const QFont titleFont = ui->labelTitle->font();
    // A page 800 wide leaves 680 for the title, less the width of the suffix. A page narrower than
    // 220 counts as having 100, so the room for the name does not shrink further with it.
    const qreal titleRoom = qMax(100, width() - kTitleRowBesides) -
                            QFontMetricsF(titleFont).horizontalAdvance(after);
    ui->labelTitle->setText(RecordDetailText::inOneLine(subject.fullName(), titleFont, titleRoom) +
                            after);
    // Recorded before the text is set, so a resize that the new text causes at the same width does
    // not start another fitting.
    detailWidth = ui->labelDetail->contentsRect().width();
    ui->labelDetail->setText(
        RecordDetailText(subject, ui->labelDetail->font(), detailWidth).html());
}

void NSubjectRecord::showWholeRemark()
{
    NDialog dialog;
    auto *view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setFixedSize(kRemarkViewSize);
    view->setPlainText(RecordDetailText::inViewBlocks(subject.remark));
    dialog.setContent(view, tr("备注"));
    dialog.exec();
}

bool NSubjectRecord::eventFilter(QObject *watched, QEvent *event)
{
    // A change of height alone needs no new fitting, as the text depends only on the width. The
    // event is still passed on below.
    if (watched == ui->labelDetail && event->type() == QEvent::Resize && !fittingDetail &&
        ui->labelDetail->contentsRect().width() != detailWidth)
        showSubjectInfo();
    return QFrame::eventFilter(watched, event);
}

void NSubjectRecord::clearTests()
{
    // The container lets go of the rows before they are scheduled for deletion further down.
    ui->widgetTests->clear();
    filtered = false;
    ui->comboTestType->clear();
    // These are pointers to the same rows as in testItems, so they must not outlive them.
    savedItems.clear();
    ui->labelRecordNum->setText(tr("共 0 条测试记录："));
    // A row may be the one whose delete button led here: it goes once its
    // click has been handled.
    for (NItemTestInfo *row : qAsConst(testItems)) {
        row->hide();
        row->deleteLater();
    }
    testItems.clear();
}

void NSubjectRecord::loadTests()
{
    clearTests();
    QList<QStringList> rows;
    // When the query fails, the page stays as clearTests left it: no rows, a count of 0 and an
    // empty filter. The order of the columns is the order in which fromRow receives them.
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select SubjectId,TestNumber,TestDateTime,TestDoctor,"
                                   "TestDoctorName,TestDevSN,TestDevCategroy,SubType,TestData,"
                                   "DataDesc,Diagnosis,Additional from TTestDataInfo where "
                                   "SubjectId=? order by TestDateTime desc"),
                    {subject.subjectId}, kTestColumns, rows))
        return;
    ui->labelRecordNum->setText(tr("共 ") + QString::number(rows.size()) + tr(" 条测试记录："));

    QStringList kinds;
    // Automatic layout is off while the rows are added and comes back on once after the last.
    ui->widgetTests->setAutoLayout(false);
    for (int i = 0; i < rows.size(); ++i) {
        TestInfo t;
        t.fromRow(rows.at(i));
        // Rows are numbered from 1 in query order, so number 1 is the test with the latest
        // TestDateTime.
        auto *row = new NItemTestInfo(i + 1, t, ui->widgetTests);
        connect(row, &NItemTestInfo::signal_viewTestData, this, &NSubjectRecord::onViewTestData);
        connect(row, &NItemTestInfo::signal_testDel, this, &NSubjectRecord::onTestDel);
        row->show();
        ui->widgetTests->addTestItem(row);
        testItems.append(row);
        if (!kinds.contains(row->reportKey()))
            kinds.append(row->reportKey());
    }
    ui->widgetTests->setAutoLayout(true);

    // Must stay the first entry, because on_comboTestType_activated takes index 0 to mean no
    // filter. A kind that is not in kReportKinds gets no entry, and its rows show only here.
    ui->comboTestType->addItem(tr("全部测试"));
    for (const char *key : kReportKinds) {
        if (kinds.contains(QLatin1String(key)))
            ui->comboTestType->addItem(reportKindNames.value(QLatin1String(key)));
    }
}

void NSubjectRecord::on_comboTestType_activated(int index)
{
    if (index < 0)
        return;
    if (index == 0) {
        if (filtered)
            showAllTests();
        return;
    }
    // The full list is saved only on the way from unfiltered to filtered. Saving again when
    // changing from one kind to another would keep just the rows of the previous kind.
    if (!filtered) {
        filtered = true;
        ui->widgetTests->setAutoLayout(false);
        savedItems = ui->widgetTests->items();
        ui->widgetTests->hideAndClear();
        ui->widgetTests->setAutoLayout(true);
    }
    // The index cannot stand for the kind, since absent kinds have no entry: with only A_0 and C_0
    // stored, index 2 is C_0. The shown name is therefore looked up in reverse.
    showKind(reportKindNames.key(ui->comboTestType->currentText()));
}

void NSubjectRecord::showAllTests()
{
    filtered = false;
    ui->widgetTests->setAutoLayout(false);
    ui->widgetTests->hideAndClear();
    // Puts back the same row objects in their saved order, without another query.
    ui->widgetTests->addItems(savedItems);
    savedItems.clear();
    ui->widgetTests->setAutoLayout(true);
}

void NSubjectRecord::showKind(const QString &key)
{
    ui->widgetTests->setAutoLayout(false);
    ui->widgetTests->hideAndClear();
    // Picks from testItems, which holds every loaded row whatever filter was on before, and keeps
    // the query's order.
    for (NItemTestInfo *row : qAsConst(testItems)) {
        if (row->reportKey() == key)
            ui->widgetTests->addTestItem(row);
    }
    ui->widgetTests->setAutoLayout(true);
}

void NSubjectRecord::onViewTestData(const TestInfo &t)
{
    emit signal_viewTestData(subject, t);
}

// Tells whether the audiometer page has a test of this subject and, if so, puts its number in
// testNumber. The number means something only when the result is true.
bool NSubjectRecord::audiometerShows(QString &testNumber) const
{
    if (AppGlobals::deviceCategory != 'A')
        return false;
    MainWindowServices *services = MainWindowServices::current();
    QString subjectId;
    return services && services->currentAudiometerTest(subjectId, testNumber)
        && subjectId == subject.subjectId;
}

// Blocks until the dialog closes; callers compare the result with QDialog::Accepted.
int NSubjectRecord::askQuestion(const QString &text, const QString &title)
{
    NDialog dialog;
    auto *box = new NMessageBox(&dialog, NMessageBox::Question, text);
    dialog.setContent(box, title);
    box->setQuestionButtonTexts(tr("删除"), QString());
    return dialog.exec();
}

void NSubjectRecord::onTestDel(const TestInfo &t)
{
    QString shownNumber;
    // Settled before the question and the deletion, so it describes the state in which the
    // operator asked.
    const bool testOpen = audiometerShows(shownNumber) && shownNumber == t.testNumber;

    QString question;
    // The arg() overload with several texts fills all places in one pass, so a "%1" within a name
    // or description is shown as written.
    if (AppGlobals::language == QLatin1String("zh"))
        question = QStringLiteral("%1 %2 %3 %4 %5 %6 %7?")
                       .arg(QStringLiteral("是否删除受试者"), subject.fullName(),
                            QStringLiteral("于"), t.testDateTime, QStringLiteral("的"),
                            t.dataDesc, QStringLiteral("测试信息"));
    else if (AppGlobals::isEnglish())
        question = QStringLiteral("%1 %2 %3 %4 %5 %6?")
                       .arg(QStringLiteral("Whether to delete the test information"),
                            t.dataDesc, QStringLiteral("of subject"), subject.fullName(),
                            QStringLiteral("on"), t.testDateTime);

    if (askQuestion(question, tr("删除测试")) == QDialog::Accepted) {
        // The refresh below rebuilds the list and so deletes the row that
        // holds t: what is needed afterwards is copied first.
        const char category = t.testDevCategroy;
        const QString testNumber = t.testNumber;
        const QString id = subject.subjectId;
        // A failed deletion ends here: nothing is announced and the list is not reloaded.
        if (!t.deleteFromDb())
            return;
        SubjectPageLink::testDeleted(category, id, testNumber);
        loadTests();
    }
    if (testOpen) {
        if (MainWindowServices *services = MainWindowServices::current())
            services->backToSelectSubject();
    }
}

void NSubjectRecord::on_btnDel_clicked()
{
    QString shownNumber;
    bool testOpen = false;
    if (audiometerShows(shownNumber)) {
        // An empty number stands for a test still being taken, and the subject cannot be deleted
        // during it. A number means a test is merely on show, which is left at the end of this
        // method.
        if (shownNumber.isEmpty()) {
            showWarningBox(tr("删除受试者警告"),
                           QStringLiteral("%1 %2 %3")
                               .arg(tr("受试者"), subject.fullName(),
                                    tr("正在进行测试，请退出测试页面后再进行删除操作。")));
            return;
        }
        testOpen = true;
    }

    QString question;
    if (AppGlobals::language == QLatin1String("zh"))
        question = QStringLiteral("%1 %2 %3 %4 %5?")
                       .arg(QStringLiteral("是否删除受试者"), subject.fullName(),
                            QStringLiteral("，（其中包含"), QString::number(subject.testCount),
                            QStringLiteral("条测试信息）"));
    else if (AppGlobals::isEnglish())
        question = QStringLiteral("%1 %2 %3 %4 %5?")
                       .arg(QStringLiteral("Whether to delete the subject"), subject.fullName(),
                            QStringLiteral(", it include"), QString::number(subject.testCount),
                            QStringLiteral("piece test information"));

    if (askQuestion(question, tr("删除受试者")) == QDialog::Accepted) {
        const QString id = subject.subjectId;
        // Only a deletion that was stored is announced: the other pages
        // would otherwise drop a subject that still exists.
        if (SubjectPageLink::deleteSubject(id))
            SubjectPageLink::subjectsDeleted({id});
    }
    if (testOpen) {
        if (MainWindowServices *services = MainWindowServices::current())
            services->backToSelectSubject();
    }
}

void NSubjectRecord::on_btnEdit_clicked()
{
    NDialog dialog;
    auto *editor = new NEditSubjectPage(nullptr, false);
    editor->setModifyMode(subject);
    dialog.setContent(editor, tr("修改受试者资料"));
    if (dialog.exec() == QDialog::Accepted) {
        // Read while the dialog is still in scope. The tests are not reloaded, as only the
        // subject's own data was edited.
        subject = editor->subjectInfo();
        showSubjectInfo();
    }
}

void NSubjectRecord::on_btnBack_clicked()
{
    SubjectPageLink::showSubjectList();
}

void NSubjectRecord::on_btnStartONIDTest_clicked()
{
    emit signal_startNewONIDTest(subject);
}

// The page is built before the audiometer settings are read, and the
// settings can change while it is hidden: it follows the flag in force.
void NSubjectRecord::showEvent(QShowEvent *e)
{
    updateONIDButton();
    QFrame::showEvent(e);
}

void NSubjectRecord::resizeEvent(QResizeEvent *e)
{
    // Only the width follows the scroll area, 10 pixels narrower; the height is kept as it is.
    ui->widgetTests->resize(ui->scrollArea->width() - 10, ui->widgetTests->height());
    QWidget::resizeEvent(e);
    // The title is fitted to the page's width, which the label's event filter does not watch.
    if (e->size().width() != e->oldSize().width())
        showSubjectInfo();
}
