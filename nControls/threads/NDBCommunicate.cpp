#include "nControls/threads/NDBCommunicate.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/SubjectBatchImport.h"
#include "transfer/OdbcConnectionString.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace {

QString commandFailedText(const QString &statement)
{
    // Kept untranslated: host system administrators search their logs for it.
    return QStringLiteral("数据库执行命令失败:") + statement;
}

// Prepares and runs a statement with its bound values; false when it failed.
bool execBound(QSqlQuery &query, const SqlStatement &statement)
{
    if (!query.prepare(statement.text))
        return false;
    for (const QVariant &value : statement.values)
        query.addBindValue(value);
    return query.exec();
}

bool runStatement(const QString &connection, const SqlStatement &statement, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(connection, true));
    const bool ok = execBound(query, statement);
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// Whether the host system's row of that number reads marked after the
// update. The flag is always read back: the driver's count of rows changed
// tells nothing of it (-1 with NOCOUNT ON, none through a view's trigger,
// one where a trigger sets the flag back).
bool markRowRead(const QString &connection, const RemoteSubjectQuery &subjectQuery,
                 const QString &number)
{
    const QSqlDatabase db = QSqlDatabase::database(connection, true);
    QSqlQuery update(db);
    if (!execBound(update, subjectQuery.readFlagUpdate(number)))
        return false;
    QSqlQuery check(db);
    return execBound(check, subjectQuery.readFlagCount(number)) && check.next() &&
           check.value(0).toInt() > 0;
}

} // namespace

NDBCommunicate::NDBCommunicate(QString server, QString database, QString userName,
                               QString password, QString driverName, QObject *parent)
    : QObject(parent),
      server(std::move(server)),
      database(std::move(database)),
      userName(std::move(userName)),
      password(std::move(password)),
      driverName(driverName.trimmed().isEmpty() ? defaultOdbcDriverName() : driverName.trimmed()),
      localDbPath(localDatabasePath())
{
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    qRegisterMetaType<NItemUploadTask *>("NItemUploadTask*");
    localDbPassword = databasePassword();
}

NDBCommunicate::~NDBCommunicate()
{
    releaseConnections();
}

void NDBCommunicate::setSubjectDBMap(QString table, QStringList columns, QString finishCtrl)
{
    subjectQuery = RemoteSubjectQuery(table, columns, finishCtrl);
}

void NDBCommunicate::onThreadStart()
{
    isRunning = true;
    // The connections belong to this thread; they go when it ends, on it.
    connect(thread(), &QThread::finished, this, &NDBCommunicate::releaseConnections,
            Qt::DirectConnection);
}

void NDBCommunicate::onThreadStop()
{
    isRunning = false;
    if (probeTimer)
        probeTimer->stop();
}

bool NDBCommunicate::stopRequested() const
{
    return QThread::currentThread()->isInterruptionRequested();
}

void NDBCommunicate::onDBConnectToServer()
{
    if (!probeTimer) {
        probeTimer = new QTimer(this);
        probeTimer->setSingleShot(true);
        connect(probeTimer, &QTimer::timeout, this, &NDBCommunicate::checkConnection);
    }
    checkConnection();
}

void NDBCommunicate::restartProbe(int intervalMs)
{
    if (probeTimer && isRunning)
        probeTimer->start(intervalMs);
}

void NDBCommunicate::reportState(bool connected)
{
    // Only changes: a "not connected" at every probe would fail the tasks
    // the queue holds for this channel while the server is fine.
    if (reportedState == int(connected))
        return;
    reportedState = int(connected);
    emit signal_DBConnectState(connected);
}

bool NDBCommunicate::ensureClientConnection(QString *problem)
{
    const QString name = clientConnectionName();
    if (QSqlDatabase::contains(name))
        return true;
    const QString text = OdbcConnectionString::build(
        {driverName, server, database, userName, password}, problem);
    if (text.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(text);
    // User and password are in the text, braced; the driver would append
    // them unbraced.
    db.setConnectOptions(
        QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
    return true;
}

void NDBCommunicate::checkConnection()
{
    if (!isRunning || stopRequested())
        return;
    QString problem;
    if (!ensureClientConnection(&problem)) {
        // A setting that cannot be used: nothing is sent, and trying again
        // cannot help until the settings change.
        reportState(false);
        return;
    }
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::database(clientConnectionName(), false);
        opened = db.open();
        if (opened)
            db.close();
    }
    reportState(opened);
    restartProbe(opened ? kProbeIntervalMs : kRetryPauseMs);
}

void NDBCommunicate::onBatchGetClientSubject()
{
    if (probeTimer)
        probeTimer->stop();
    QString problem = subjectQuery.problem();
    if (problem.isEmpty())
        ensureClientConnection(&problem);
    if (!problem.isEmpty()) {
        emit signal_getClientSubjectErr(problem);
        return;
    }
    const SqlStatement statement = subjectQuery.batchSelect();
    QList<QStringList> rows;
    const bool ok = selectRows(clientConnectionName(), statement.text, statement.values,
                               subjectQuery.selectedCount(false), rows);
    // Probing goes on either way, so that a server that went away shows.
    restartProbe(kProbeIntervalMs);
    if (!ok) {
        emit signal_getClientSubjectErr(commandFailedText(statement.text));
        return;
    }
    QList<QStringList> subjects;
    subjects.reserve(rows.size());
    for (const QStringList &row : rows)
        subjects.append(subjectQuery.subjectRow(row, false));
    emit signal_clientSubjectInfoReturn(subjects);
}

void NDBCommunicate::onGetAClientSubject(QString number)
{
    if (probeTimer)
        probeTimer->stop();
    // A failure names the number asked, so that it answers that look-up
    // and no later one.
    QStringList asked;
    for (int i = 0; i < RemoteSubjectQuery::FieldCount; ++i)
        asked << QString();
    asked[RemoteSubjectQuery::SubjectNum] = number;
    QString problem = subjectQuery.problem();
    if (problem.isEmpty())
        ensureClientConnection(&problem);
    if (!problem.isEmpty()) {
        emit signal_subjectInfoReturn(false, asked, problem);
        return;
    }
    const SqlStatement statement = subjectQuery.oneSubjectSelect(number);
    QList<QStringList> rows;
    const bool ok = selectRows(clientConnectionName(), statement.text, statement.values,
                               subjectQuery.selectedCount(true), rows);
    restartProbe(kProbeIntervalMs);
    if (!ok) {
        emit signal_subjectInfoReturn(false, asked, commandFailedText(statement.text));
        return;
    }
    if (rows.isEmpty()) {
        emit signal_subjectInfoReturn(false, asked, tr("未找到该受试者"));
        return;
    }
    // Several matches: the host system's latest registration is the last row.
    const QStringList subject = subjectQuery.subjectRow(rows.last(), true);
    // The server may compare without case or trailing blanks; the station
    // keeps numbers exactly.
    if (subject.at(RemoteSubjectQuery::SubjectNum) != number) {
        emit signal_subjectInfoReturn(false, asked, tr("返回受试者ID不一致"));
        return;
    }
    emit signal_subjectInfoReturn(true, subject, QString());
}

void NDBCommunicate::onSetFlagAfterSave(QString number)
{
    QString problem = subjectQuery.problem();
    if (!subjectQuery.hasReadFlag() || !problem.isEmpty() || !ensureClientConnection(&problem))
        return;
    const SqlStatement statement = subjectQuery.readFlagUpdate(number);
    execSql(clientConnectionName(), statement.text, statement.values);
}

bool NDBCommunicate::checkLocalDb()
{
    const QString name = localConnectionName();
    if (!QSqlDatabase::contains(name))
        addCipherDatabase(name, localDbPath, localDbPassword);
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.open())
        return true;
    emit signal_getClientSubjectErr(tr("打开本地数据库失败") + db.lastError().text());
    return false;
}

void NDBCommunicate::onBatchAddToDB(QList<QStringList> dataList)
{
    if (!checkLocalDb())
        return;
    if (subjectQuery.hasReadFlag()) {
        QString problem = subjectQuery.problem();
        if (!problem.isEmpty() || !ensureClientConnection(&problem)) {
            emit signal_getClientSubjectErr(problem);
            return;
        }
    }
    // The program clock: what the operator sees as today decides which
    // birthdays and creation times lie in the future.
    const QDateTime now(
        AppGlobals::currentDate.isValid() ? AppGlobals::currentDate : QDate::currentDate(),
        AppGlobals::currentTime.isValid() ? AppGlobals::currentTime : QTime::currentTime());
    SubjectBatchImport import(localConnectionName(), now, AppGlobals::deviceCategory,
                              kImportChunkRows);
    ImportCounts counts;
    qint64 lastProgressMs = 0;
    const int total = dataList.size();
    for (int start = 0; start < total && !stopRequested(); start += kImportChunkRows)
        importChunk(import, dataList.mid(start, kImportChunkRows), start + 1, total, counts,
                    lastProgressMs);
    emit signal_updateSubjectErrList(counts.insertCount, counts.writeCount, counts.errList);
}

// A chunk's rows are checked as the subject editor checks them and go into
// the local file in one transaction (a commit per row would write the
// enciphered journal for each); then the read flags of the rows stored are
// set in one remote transaction. A row that is refused or fails leaves the
// others in its chunk alone.
void NDBCommunicate::importChunk(SubjectBatchImport &import, const QList<QStringList> &rows,
                                 int firstSeq, int total, ImportCounts &counts,
                                 qint64 &lastProgressMs)
{
    const QList<SubjectBatchImport::RowResult> results = import.storeBatch(rows, firstSeq);
    QStringList messages;
    QList<int> storedRows;
    for (int i = 0; i < results.size(); ++i) {
        const SubjectBatchImport::RowResult &r = results.at(i);
        messages.append(r.inserted ? QString() : r.text);
        if (r.inserted)
            storedRows.append(i);
    }
    counts.insertCount += storedRows.size();
    if (subjectQuery.hasReadFlag() && !storedRows.isEmpty()) {
        QList<ReadSubject> subjects;
        for (int i : storedRows)
            subjects.append({rows.at(i).value(0), results.at(i).subjectNum});
        QStringList flagMessages;
        setReadFlags(subjects, counts, flagMessages);
        for (int k = 0; k < storedRows.size(); ++k)
            messages[storedRows.at(k)] = flagMessages.at(k);
    }
    reportProgress(results, messages, total, counts, lastProgressMs);
}

// Failures always, the rest at most every kProgressIntervalMs and the last
// row: the page's waiting dialog repaints for each report.
void NDBCommunicate::reportProgress(const QList<SubjectBatchImport::RowResult> &results,
                                    const QStringList &messages, int total,
                                    ImportCounts &counts, qint64 &lastProgressMs)
{
    for (int i = 0; i < results.size(); ++i) {
        ++counts.seq;
        const QString &message = messages.at(i);
        if (!message.isEmpty())
            counts.errList.append(message);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (message.isEmpty() && counts.seq != total && now - lastProgressMs < kProgressIntervalMs)
            continue;
        lastProgressMs = now;
        emit signal_updateSubjectProcess(counts.seq, total,
                                         message.isEmpty() ? results.at(i).text : message);
    }
}

// The host system's row is found by its number exactly as it was read: the
// station stores it trimmed. A subject counts as marked only when a row
// was; one whose row went meanwhile stays unmarked and says so.
void NDBCommunicate::setReadFlags(const QList<ReadSubject> &subjects, ImportCounts &counts,
                                  QStringList &messages)
{
    const QString client = clientConnectionName();
    const auto failed = [](const ReadSubject &subject) {
        return tr("受试者ID %1 已读标记修改失败").arg(subject.storedNumber);
    };
    if (!QSqlDatabase::database(client, true).isOpen()) {
        // One failed login is enough: each statement would wait for its own.
        for (const ReadSubject &subject : subjects)
            messages.append(failed(subject));
        return;
    }
    const bool inTransaction = QSqlDatabase::database(client, false).transaction();
    int written = 0;
    for (const ReadSubject &subject : subjects) {
        const bool ok = markRowRead(client, subjectQuery, subject.remoteNumber);
        written += ok ? 1 : 0;
        messages.append(ok ? QString() : failed(subject));
    }
    if (inTransaction && !QSqlDatabase::database(client, false).commit()) {
        QSqlDatabase::database(client, false).rollback();
        written = 0;
        messages.clear();
        for (const ReadSubject &subject : subjects)
            messages.append(failed(subject));
    }
    counts.writeCount += written;
}

void NDBCommunicate::onUploadReport(QString tableName, QStringList fildList, QStringList valueList,
                                    NItemUploadTask *item)
{
    if (probeTimer)
        probeTimer->stop();
    QString error;
    const SqlStatement insert = resultRowInsert(tableName, fildList, valueList, &error);
    bool ok = !insert.text.isEmpty() && ensureClientConnection(&error);
    if (ok)
        ok = runStatement(clientConnectionName(), insert, &error);
    emit signal_uploadReportFinish(ok, item, ok ? QString() : error);
    restartProbe(kProbeIntervalMs);
}

void NDBCommunicate::releaseConnections()
{
    for (const QString &name : {clientConnectionName(), localConnectionName()}) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
