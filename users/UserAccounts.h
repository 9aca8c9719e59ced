#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The station's operator accounts in TUserInfo and the built-in
// administrator. Every statement binds its values.
namespace UserAccounts {

// The reserved login name of the built-in administrator.
extern const QString adminLoginName;
// system.ini key of the administrator's password: its hash, or a password
// set there by hand until the next start hashes it. When it is missing or
// empty the administrator's password is defaultAdminPassword; once it holds
// anything else the default no longer opens.
extern const QString adminPasswordKey;
extern const QString defaultAdminPassword;

enum class Check { Accepted, WrongPassword, NoAccount, DatabaseError };

// Checks an account's password. A password still stored in the clear is
// accepted once and rewritten as a hash. On DatabaseError the driver's text
// is put into *error (the database error box has been shown).
Check checkPassword(const QString &loginName, const QString &typed, QString *error = nullptr);
bool checkAdminPassword(const QString &typed);
// Rewrites every password still stored in the clear as a hash, all in one
// transaction (run with the schema upgrade of a new version).
bool hashPlainPasswords();
// Rewrites an administrator password set by hand in system.ini as its hash
// (run at start-up). True when there was nothing to rewrite or the hash was
// written; otherwise *problem holds the reason and the hand-set value stays
// in force.
bool hashPlainAdminPassword(QString *problem = nullptr);
// Stores a new administrator password (as a hash) in system.ini.
bool setAdminPassword(const QString &password);

bool refreshLastLogin(const QString &loginName);
// Login names, most recent login first, never-logged-in last, without "admin".
bool loginNames(QStringList &names);
// Login name -> display name of every account but "admin".
bool loadDisplayNames(QHash<QString, QString> &names);

enum class Lookup { Found, NotFound, DatabaseError };
// Whether an account of that name exists; on DatabaseError the driver's text
// is put into *error.
Lookup findAccount(const QString &loginName, QString *error = nullptr);
// Inserts a new account with its password stored as a hash.
bool createAccount(const QString &loginName, const QString &password,
                   const QString &displayName);
// Stores a new password (as a hash) for an existing account.
bool setPassword(const QString &loginName, const QString &password);
// Whether typed is the account's current password, without rewriting it;
// false when there is no such account or the lookup failed.
bool isCurrentPassword(const QString &loginName, const QString &typed);
// Deletes the account's row and its signature file.
bool removeAccount(const QString &loginName);
// [LoginName, DispName, LastLogin] of every account but "admin", most recent
// login first; never-logged-in accounts last. Passwords are never read.
bool accountRows(QList<QStringList> &rows);

} // namespace UserAccounts
