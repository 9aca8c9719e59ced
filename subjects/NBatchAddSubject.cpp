/*
 * Lists subjects found in a remote database and imports them on request. refresh() asks the
 * subject page for them, and onClientSubjectInfoReturn() puts the answer in the table, which is
 * the only place the rows are kept. The import button sends the whole table back through the page
 * and waits in a modal dialog; onUpdateSubjectErrList() then logs the outcome and fetches again.
 * Both requests are made by invoking the page's signals by name.
 */
#include "subjects/NBatchAddSubject.h"

#include "ui_NBatchAddSubject.h"

#include "common/AppGlobals.h"
#include "nControls/NLoadingDialog.h"
#include "subjects/SubjectPageLink.h"

#include <QHeaderView>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The columns the database worker delivers, in its order.
const char *const kColumnTitles[] = {
    QT_TRANSLATE_NOOP("NBatchAddSubject", "受试者编号"), QT_TRANSLATE_NOOP("NBatchAddSubject", "姓氏"),
    QT_TRANSLATE_NOOP("NBatchAddSubject", "名称"),       QT_TRANSLATE_NOOP("NBatchAddSubject", "性别"),
    QT_TRANSLATE_NOOP("NBatchAddSubject", "出生日期"),   QT_TRANSLATE_NOOP("NBatchAddSubject", "电话"),
    QT_TRANSLATE_NOOP("NBatchAddSubject", "地址"),       QT_TRANSLATE_NOOP("NBatchAddSubject", "身份证"),
    QT_TRANSLATE_NOOP("NBatchAddSubject", "过敏史"),     QT_TRANSLATE_NOOP("NBatchAddSubject", "备注"),
    QT_TRANSLATE_NOOP("NBatchAddSubject", "创建日期"),
};
// Taken from the title list, so a title added there widens the table and the import rows with it.
constexpr int kColumnCount = int(sizeof(kColumnTitles) / sizeof(kColumnTitles[0]));

} // namespace

NBatchAddSubject::NBatchAddSubject(QWidget *parent)
    : QFrame(parent), ui(new Ui::NBatchAddSubject)
{
    ui->setupUi(this);
    ui->tableWidget->verticalHeader()->hide();
    ui->tableWidget->setColumnCount(kColumnCount);
    QStringList titles;
    // The list only marks its titles for translation; the lookup happens here, in the language
    // loaded when the widget is made.
    for (const char *title : kColumnTitles)
        titles << tr(title);
    ui->tableWidget->setHorizontalHeaderLabels(titles);
    ui->tableWidget->horizontalHeader()->setProperty("Header", QStringLiteral("statistics"));
    // Nothing to import until a fetch has filled the table.
    ui->btnWrite->setEnabled(false);
}

NBatchAddSubject::~NBatchAddSubject()
{
    delete ui;
}

void NBatchAddSubject::refresh()
{
    ui->btnRefresh->setEnabled(false);
    // The name is resolved at run time: a signal renamed in the page still compiles here, but the
    // call then fails with a warning.
    if (QObject *page = SubjectPageLink::subjectPage())
        QMetaObject::invokeMethod(page, "signal_batchGetClientSubject");
}

void NBatchAddSubject::on_btnRefresh_clicked()
{
    refresh();
}

void NBatchAddSubject::onClientSubjectInfoReturn(const QList<QStringList> &rows)
{
    ui->btnRefresh->setEnabled(true);
    QTableWidget *table = ui->tableWidget;
    // Deletes the old cells first, so a shorter row cannot show text left over from the previous
    // fetch.
    table->setRowCount(0);
    // Under ResizeToContents, left on by an earlier fetch, the header measures cells as they
    // change; it is switched back once the table is full.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        // Values past the last column are dropped: of 13 values the first 11 are shown. A short
        // row leaves cells without an item, which tableRows() reads as empty text.
        for (int c = 0; c < row.size() && c < kColumnCount; ++c) {
            auto *cell = new QTableWidgetItem(row.at(c));
            cell->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, cell);
        }
    }
    table->setUpdatesEnabled(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->labelRemoteDBState->setText(
        QStringLiteral("远程数据库共检测到 %1 条未收录的受试者信息").arg(table->rowCount()));
    ui->btnWrite->setEnabled(table->rowCount() > 0);
}

void NBatchAddSubject::onBatchGetClientErr(const QString &err)
{
    // The table is not cleared on an error, so rows from an earlier fetch can still be imported.
    enableButtons();
    // Both values go in with one arg() call, so a %1 inside the error text is not taken for a
    // placeholder.
    appendLog(tr("[%1]失败：%2").arg(clockText(), err));
}

void NBatchAddSubject::on_btnWrite_clicked()
{
    ui->btnWrite->setEnabled(false);
    const QList<QStringList> rows = tableRows();
    QObject *page = SubjectPageLink::subjectPage();
    if (rows.isEmpty() || !page) {
        enableButtons();
        return;
    }

    NLoadingDialog loading(tr("正在导入受试者信息，请稍候……"), true);
    // Connected before the request goes out, since a signal emitted earlier would not reach the
    // dialog. The dialog lives on the stack, and its destruction ends these connections.
    connect(page, SIGNAL(signal_updateSubjectProcess(int, int, QString)), &loading,
            SLOT(onAddSubjectProcess(int, int, QString)));
    // The worker's final report or an error ends the wait as well: a worker
    // that fails before its first row, or reports fewer rows than it was
    // given, must not leave the operator in front of a dialog that never
    // closes.
    connect(page, SIGNAL(signal_updateSubjectErrList(int, int, QStringList)), &loading,
            SLOT(accept()));
    connect(page, SIGNAL(signal_batchGetClientErr(QString)), &loading, SLOT(reject()));
    // Q_ARG matches by type name, so the type written here must be the one in the signal's
    // declaration.
    QMetaObject::invokeMethod(page, "signal_batchAddToDB", Q_ARG(QList<QStringList>, rows));
    appendLog(tr("[%1]:开始导入").arg(clockText()));
    // Runs a nested event loop: this widget's own slots can be called, and the table refilled,
    // before exec() returns. The rows sent are a copy and do not change with it.
    loading.exec();
}

void NBatchAddSubject::onUpdateSubjectErrList(int insertCount, int writeCount,
                                              const QStringList &errList)
{
    appendLog(QStringLiteral("[%1]:导入完成，共导入受试者 %2 条，更新标记 %3 条")
                  .arg(clockText())
                  .arg(insertCount)
                  .arg(writeCount));
    appendLog(tr("失败记录:"));
    for (const QString &err : errList)
        appendLog(err);
    appendLog(QString());
    // The table still holds the rows just sent; the new fetch replaces them when its answer comes.
    refresh();
    // An import that inserted nothing leaves the flag alone, so an earlier success still counts.
    if (insertCount > 0)
        importedFlag = true;
    enableButtons();
}

QList<QStringList> NBatchAddSubject::tableRows() const
{
    QList<QStringList> rows;
    const QTableWidget *table = ui->tableWidget;
    rows.reserve(table->rowCount());
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *cell = table->item(r, c);
            // Cells without an item become empty strings, so each row has a value for every column
            // and positions keep their meaning.
            row << (cell ? cell->text() : QString());
        }
        rows << row;
    }
    return rows;
}

void NBatchAddSubject::enableButtons()
{
    ui->btnRefresh->setEnabled(true);
    ui->btnWrite->setEnabled(ui->tableWidget->rowCount() > 0);
}

// Lines go in as plain text: subject numbers and driver messages from the
// hospital are shown as they are, never read as markup.
void NBatchAddSubject::appendLog(const QString &line)
{
    QTextDocument *doc = ui->textEdit->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // A new document already has one empty block for the first line; inserting another would leave
    // a blank line on top.
    if (!doc->isEmpty() || doc->blockCount() > 1)
        cursor.insertBlock();
    cursor.insertText(line);
    // The local cursor does not move the view's own: handing it over lets ensureCursorVisible()
    // scroll to the new line, and drops any selection in the log.
    ui->textEdit->setTextCursor(cursor);
    ui->textEdit->ensureCursorVisible();
}

QString NBatchAddSubject::clockText() const
{
    // Uses the application's shared time rather than reading the system clock, so a log line is
    // only as exact as that value.
    return AppGlobals::currentTime.toString(QStringLiteral("hh:mm:ss"));
}
