/*
 * Reads and changes the operator accounts in TUserInfo and the administrator's password in the
 * system settings file. Both kinds of password go through PasswordHash: new ones are stored as
 * hashes, while one stored in the clear still verifies and can be rewritten. Account lookups tell
 * a missing row from a failed statement by the text selectValue leaves behind. The functions that
 * list accounts leave out the administrator's login name and sort by LastLogin, which
 * refreshLastLogin sets.
 */
#include "users/UserAccounts.h"

#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"
#include "users/SignatureFile.h"

#include <QCoreApplication>

namespace {

const QString connection = mainConnectionName();

} // namespace

namespace UserAccounts {

const QString adminLoginName = QStringLiteral("admin");
const QString adminPasswordKey = QStringLiteral("Users/AdminPassword");
const QString defaultAdminPassword = QStringLiteral("quvardo");

// The updates are collected first and run as one batch, so a hash that cannot be made returns
// false before anything is written. Rows already hashed are skipped; a second run therefore finds
// nothing to do and returns true without a batch.
bool hashPlainPasswords()
{
    QList<QStringList> rows;
    if (!selectRows(connection, QStringLiteral("select LoginName, Password from TUserInfo"), 2,
                    rows))
        return false;
    QList<SqlStatement> updates;
    for (const QStringList &row : qAsConst(rows)) {
        if (PasswordHash::isHash(row.at(1)))
            continue;
        const QString hashed = PasswordHash::hash(row.at(1));
        if (hashed.isEmpty())
            return false;
        updates.append({QStringLiteral("update TUserInfo set Password=? where LoginName=?"),
                        {hashed, row.at(0)}});
    }
    return updates.isEmpty() || execSqlBatch(connection, updates);
}

Check checkPassword(const QString &loginName, const QString &typed, QString *error)
{
    QString stored;
    if (!selectValue(connection, QStringLiteral("select Password from TUserInfo where LoginName=?"),
                     {loginName}, stored)) {
        // selectValue leaves the value empty when there is no row and puts
        // the driver's text there when the statement failed.
        if (stored.isEmpty())
            return Check::NoAccount;
        if (error)
            *error = stored;
        return Check::DatabaseError;
    }
    // This check must come before the rewrite below, which stores a hash of the typed text and may
    // do so only once that text is known to match.
    if (!PasswordHash::verify(stored, typed))
        return Check::WrongPassword;
    if (!PasswordHash::isHash(stored)) {
        const QString hashed = PasswordHash::hash(typed);
        // The outcome of the update does not change the answer, as the password was right either
        // way. If it fails, the clear text stays and the next accepted check tries again.
        if (!hashed.isEmpty())
            execSql(connection, QStringLiteral("update TUserInfo set Password=? where LoginName=?"),
                    {hashed, loginName});
    }
    return Check::Accepted;
}

bool checkAdminPassword(const QString &typed)
{
    const QString stored = SettingsFile(systemIniPath(), SettingsFile::Private).text(adminPasswordKey);
    // Whatever the setting holds is the password, a hash or a value set by
    // hand; only an empty setting leaves the built-in one.
    return PasswordHash::verify(stored.isEmpty() ? defaultAdminPassword : stored, typed);
}

bool hashPlainAdminPassword(QString *problem)
{
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    const QString stored = settings.text(adminPasswordKey);
    // An empty setting is left empty, so checkAdminPassword goes on using the built-in password. A
    // value that is already a hash must be skipped, because hashing it again would make the hash
    // text itself the password.
    if (stored.isEmpty() || PasswordHash::isHash(stored))
        return true;
    const QString hashed = PasswordHash::hash(stored);
    if (hashed.isEmpty()) {
        if (problem)
            *problem = QCoreApplication::translate("QObject", "无法计算管理员密码的散列值。");
        return false;
    }
    settings.setValue(adminPasswordKey, hashed);
    return settings.flush(problem);
}

bool setAdminPassword(const QString &password)
{
    const QString hashed = PasswordHash::hash(password);
    // An empty text must not reach the setting: checkAdminPassword would take it as unset and
    // accept the built-in password again.
    if (hashed.isEmpty())
        return false;
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    settings.setValue(adminPasswordKey, hashed);
    return settings.flush();
}

bool refreshLastLogin(const QString &loginName)
{
    // datetime gives text of fixed width, from the year down to the seconds, so the lists that
    // order by LastLogin as text are in order of time.
    return execSql(connection,
                   QStringLiteral("update TUserInfo set LastLogin=datetime('now','localtime') "
                                  "where LoginName=?"),
                   {loginName});
}

bool loginNames(QStringList &names)
{
    QStringList column;
    const bool ok =
        selectColumn(connection,
                     QStringLiteral("select LoginName from TUserInfo where LoginName!=? "
                                    "order by LastLogin desc"),
                     {adminLoginName}, column);
    // When the statement failed, column holds a text that is no login name, so names is emptied
    // instead of passing it on.
    names = ok ? column : QStringList();
    // An empty table is no failure: selectColumn is false only for no rows there.
    return ok || column.isEmpty();
}

// names is cleared only after the query succeeded, so a failure leaves the caller's earlier
// entries in place. A QHash keeps no order, so callers cannot rely on the order of the logins
// here.
bool loadDisplayNames(QHash<QString, QString> &names)
{
    QList<QStringList> rows;
    if (!selectRows(connection,
                    QStringLiteral("select LoginName,DispName from TUserInfo where LoginName!=? "
                                   "order by LastLogin desc"),
                    {adminLoginName}, 2, rows))
        return false;
    names.clear();
    for (const QStringList &row : rows)
        names.insert(row.value(0), row.value(1));
    return true;
}

// The password is selected only to see whether the row exists; when it does, the value is dropped
// and *error is not touched.
Lookup findAccount(const QString &loginName, QString *error)
{
    QString stored;
    if (selectValue(connection, QStringLiteral("select Password from TUserInfo where LoginName=?"),
                    {loginName}, stored))
        return Lookup::Found;
    if (stored.isEmpty())
        return Lookup::NotFound;
    if (error)
        *error = stored;
    return Lookup::DatabaseError;
}

bool createAccount(const QString &loginName, const QString &password, const QString &displayName)
{
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty())
        return false;
    // No LastLogin is given here; refreshLastLogin fills it when the account logs in.
    return execSql(connection,
                   QStringLiteral("insert into TUserInfo (LoginName,Password,DispName)values(?,?,?)"),
                   {loginName, hashed, displayName});
}

// The old password is not asked for here; a caller that requires it has to use isCurrentPassword
// first.
bool setPassword(const QString &loginName, const QString &password)
{
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty())
        return false;
    return execSql(connection, QStringLiteral("update TUserInfo set Password=? where LoginName=?"),
                   {hashed, loginName});
}

bool isCurrentPassword(const QString &loginName, const QString &typed)
{
    QString stored;
    if (!selectValue(connection, QStringLiteral("select Password from TUserInfo where LoginName=?"),
                     {loginName}, stored))
        return false;
    return PasswordHash::verify(stored, typed);
}

bool removeAccount(const QString &loginName)
{
    // The row goes first, so when the delete fails the account that remains keeps its signature.
    if (!execSql(connection, QStringLiteral("delete from TUserInfo where LoginName=?"), {loginName}))
        return false;
    // A later account of the same name must not inherit the signature.
    SignatureFile::remove(loginName);
    return true;
}

bool accountRows(QList<QStringList> &rows)
{
    // The count 3 has to match the selected columns, and callers find them in each row in the
    // order of the select.
    return selectRows(connection,
                      QStringLiteral("select LoginName,DispName,LastLogin from TUserInfo "
                                     "where LoginName!=? order by LastLogin desc"),
                      {adminLoginName}, 3, rows);
}

} // namespace UserAccounts
