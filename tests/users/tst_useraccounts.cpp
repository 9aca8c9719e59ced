/*
 * Checks how passwords are stored and compared, for ordinary accounts and for the administrator.
 * PasswordHash is tested on its own first; the tests of UserAccounts then run against a
 * TestStation, whose account table and settings are filled directly and read back afterwards. Both
 * kinds of password may still be stored as plain text: such a value is accepted and later replaced
 * by its hash, for an account at the first correct login and for the administrator through
 * hashPlainAdminPassword().
 */
#include "users/PasswordHash.h"
#include "users/TestStation.h"
#include "users/UserAccounts.h"

#include <QtTest>

using UserAccounts::Check;
// Lets Check be used as a column type in the test data and in QFETCH. It has to stand at global
// scope and before the first use.
Q_DECLARE_METATYPE(UserAccounts::Check)

class TestUserAccounts : public QObject {
    Q_OBJECT

private slots:
    // The salt makes two hashes of the same password differ, so stored values cannot be compared
    // as strings and a check has to go through verify(). An empty password is hashed like any
    // other: it matches its own hash and no hash of a real password.
    void hashesAreSaltedAndVerify()
    {
        const QString a = PasswordHash::hash(QStringLiteral("secret"));
        const QString b = PasswordHash::hash(QStringLiteral("secret"));
        QVERIFY(PasswordHash::isHash(a));
        QVERIFY(a != b);
        QVERIFY(!a.contains(QLatin1String("secret")));
        QVERIFY(PasswordHash::verify(a, QStringLiteral("secret")));
        QVERIFY(PasswordHash::verify(b, QStringLiteral("secret")));
        QVERIFY(!PasswordHash::verify(a, QStringLiteral("Secret")));
        QVERIFY(!PasswordHash::verify(a, QString()));
        QVERIFY(PasswordHash::verify(PasswordHash::hash(QString()), QString()));
    }

    // A stored value that is not a hash is compared as it stands, case and length included.
    void plainStoredPasswordsCompareExactly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "pw-1.a"
                              << "pw-1.a" << true;
        QTest::newRow("case differs") << "abc"
                                      << "ABC" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
        QTest::newRow("prefix") << "abc"
                                << "ab" << false;
        // Starts like a hash but does not have the full form, so it must be taken as a plain
        // password and not refused as a broken hash.
        QTest::newRow("looks like a hash but is not") << "pbkdf2-sha256$x$y"
                                                      << "pbkdf2-sha256$x$y" << true;
    }
    void plainStoredPasswordsCompareExactly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(PasswordHash::verify(stored, typed), matches);
    }

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Check>("result");
        // The quote in the password would end an SQL string early if it were pasted into the
        // statement.
        QTest::newRow("plain right") << "plain"
                                     << "p'1" << Check::Accepted;
        QTest::newRow("plain wrong") << "plain"
                                     << "p1" << Check::WrongPassword;
        // "%1" is a place marker for QString::arg(), so this password would be changed if it
        // passed through such a call.
        QTest::newRow("hashed right") << "hashed"
                                      << "h%1" << Check::Accepted;
        QTest::newRow("hashed wrong") << "hashed"
                                      << "h%2" << Check::WrongPassword;
        QTest::newRow("empty password") << "empty"
                                        << "" << Check::Accepted;
        QTest::newRow("unknown") << "nobody"
                                 << "x" << Check::NoAccount;
        // The whole text has to be looked up as a name. Read as SQL, it would return a row with an
        // empty password, which the empty typed one would match.
        QTest::newRow("injection") << "x' union select '' --"
                                   << "" << Check::NoAccount;
        QTest::newRow("injection with or") << "' or '1'='1"
                                           << "" << Check::NoAccount;
        // Login names are case-sensitive too: PLAIN is not the account plain, even with the right
        // password.
        QTest::newRow("case differs") << "PLAIN"
                                      << "p'1" << Check::NoAccount;
    }
    void passwordCheck()
    {
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(Check, result);
        TestStation station;
        QVERIFY(
            station.addUser(QStringLiteral("plain"), QStringLiteral("p'1"), QStringLiteral("A")));
        // addUser() puts the password into the table as given, so the hash is made here.
        QVERIFY(station.addUser(QStringLiteral("hashed"), PasswordHash::hash(QStringLiteral("h%1")),
                                QStringLiteral("B")));
        QVERIFY(station.addUser(QStringLiteral("empty"), QString(), QStringLiteral("C")));
        QCOMPARE(UserAccounts::checkPassword(login, typed), result);
        // Shows that NoAccount comes from a query that ran and found nothing, and not from a
        // failed statement.
        QVERIFY(station.dbErrors.isEmpty());
    }

    // A wrong password leaves the plain text alone; the first correct one replaces it with a hash.
    void plainPasswordIsRewrittenOnce()
    {
        TestStation station;
        QVERIFY(
            station.addUser(QStringLiteral("doc"), QStringLiteral("old'pw"), QStringLiteral("D")));
        const QString sql = QStringLiteral("select Password from TUserInfo where LoginName=?");
        QCOMPARE(UserAccounts::checkPassword(QStringLiteral("doc"), QStringLiteral("wrong")),
                 Check::WrongPassword);
        QCOMPARE(station.value(sql, {QStringLiteral("doc")}), QStringLiteral("old'pw"));
        QCOMPARE(UserAccounts::checkPassword(QStringLiteral("doc"), QStringLiteral("old'pw")),
                 Check::Accepted);
        const QString stored = station.value(sql, {QStringLiteral("doc")});
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(UserAccounts::checkPassword(QStringLiteral("doc"), QStringLiteral("old'pw")),
                 Check::Accepted);
        // A new hash would carry a new salt and look different, so an equal string proves that the
        // second login did not write again.
        QCOMPARE(station.value(sql, {QStringLiteral("doc")}), stored);
    }

    // A lookup that fails must not look like an unknown name: it has its own result, passes the
    // driver's text to the caller and is reported once.
    void failedLookupReportsTheDriverText()
    {
        TestStation station;
        QVERIFY(execSql(QStringLiteral("sqlite3"), QStringLiteral("drop table TUserInfo")));
        QString error;
        QCOMPARE(UserAccounts::checkPassword(QStringLiteral("doc"), QStringLiteral("x"), &error),
                 Check::DatabaseError);
        QVERIFY(!error.isEmpty());
        QCOMPARE(station.dbErrors.size(), 1);
    }

    void namesByLastLoginWithoutAdmin()
    {
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("never"), QString(), QStringLiteral("N")));
        QVERIFY(station.addUser(QStringLiteral("old"), QString(), QStringLiteral("O"),
                                QStringLiteral("2025-01-01 08:00:00")));
        // Has the latest login time of all, so it would come first if it were not left out by
        // name.
        QVERIFY(station.addUser(QStringLiteral("admin"), QString(), QStringLiteral("X"),
                                QStringLiteral("2026-06-01 08:00:00")));
        QVERIFY(station.addUser(QStringLiteral("recent"), QString(), QStringLiteral("R"),
                                QStringLiteral("2026-01-01 08:00:00")));
        QStringList names;
        QVERIFY(UserAccounts::loginNames(names));
        // Latest login first; an account that has never logged in comes last.
        QCOMPARE(names, QStringList({"recent", "old", "never"}));
        QHash<QString, QString> display;
        QVERIFY(UserAccounts::loadDisplayNames(display));
        QCOMPARE(display.size(), 3);
        QCOMPARE(display.value(QStringLiteral("recent")), QStringLiteral("R"));
        QVERIFY(!display.contains(QStringLiteral("admin")));

        // Stamps the current time, which moves the account from last place to first. This relies
        // on the machine's clock being later than 2026-01-01 08:00, the newest time among the
        // listed accounts.
        QVERIFY(UserAccounts::refreshLastLogin(QStringLiteral("never")));
        QVERIFY(UserAccounts::loginNames(names));
        QCOMPARE(names.first(), QStringLiteral("never"));
    }

    void emptyTableGivesNoNames()
    {
        TestStation station;
        // Filled beforehand to show that loginNames() replaces the list even when there is nothing
        // to put in it.
        QStringList names{QStringLiteral("stale")};
        QVERIFY(UserAccounts::loginNames(names));
        QVERIFY(names.isEmpty());
    }

    // With nothing stored, the built-in password applies. Setting a new one stores only its hash,
    // and from then on the built-in one is refused.
    void administratorPasswordIsAHashedSetting()
    {
        TestStation station;
        QVERIFY(UserAccounts::checkAdminPassword(QStringLiteral("quvardo")));
        QVERIFY(!UserAccounts::checkAdminPassword(QStringLiteral("Quvardo")));
        QVERIFY(UserAccounts::setAdminPassword(QStringLiteral("n3w-admin")));
        const QString stored = station.system(UserAccounts::adminPasswordKey);
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(QLatin1String("n3w-admin")));
        QVERIFY(UserAccounts::checkAdminPassword(QStringLiteral("n3w-admin")));
        QVERIFY(!UserAccounts::checkAdminPassword(QStringLiteral("quvardo")));
    }

    // A value set by hand is the administrator's password, and the built-in
    // one no longer opens; the next start rewrites it as a hash.
    void handSetAdministratorPassword_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("word") << "Hand-Set-1";
        // In an INI file written by QSettings a comma separates list entries, so this row checks
        // that the value comes back in one piece.
        QTest::newRow("with a comma") << "a,b";
        // Differs from the built-in password only by the space at the end. If the value were
        // trimmed, the built-in password would open as well.
        QTest::newRow("looks like the default") << "quvardo ";
    }
    void handSetAdministratorPassword()
    {
        QFETCH(QString, value);
        TestStation station;
        station.setSystem(UserAccounts::adminPasswordKey, value);
        QVERIFY(UserAccounts::checkAdminPassword(value));
        QVERIFY(!UserAccounts::checkAdminPassword(QStringLiteral("quvardo")));
        QVERIFY(!UserAccounts::checkAdminPassword(QString()));

        QVERIFY(UserAccounts::hashPlainAdminPassword());
        const QString stored = station.system(UserAccounts::adminPasswordKey);
        QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));
        QVERIFY(UserAccounts::checkAdminPassword(value));
        QVERIFY(!UserAccounts::checkAdminPassword(QStringLiteral("quvardo")));
        // A hash is left as it is.
        QVERIFY(UserAccounts::hashPlainAdminPassword());
        // Running the conversion again must not hash the hash: the password would then no longer
        // match, and the administrator would be locked out.
        QCOMPARE(station.system(UserAccounts::adminPasswordKey), stored);
    }

    // An empty setting counts as not set. The built-in password stays valid, an empty one does not
    // open, and the conversion reports success without writing. A hash of the empty text would
    // turn this round: the empty password would open and the built-in one would not.
    void emptyAdministratorSettingKeepsTheDefault()
    {
        TestStation station;
        station.setSystem(UserAccounts::adminPasswordKey, QString());
        QVERIFY(UserAccounts::checkAdminPassword(QStringLiteral("quvardo")));
        QVERIFY(!UserAccounts::checkAdminPassword(QString()));
        QVERIFY(UserAccounts::hashPlainAdminPassword());
        QCOMPARE(station.system(UserAccounts::adminPasswordKey), QString());
    }
};

QTEST_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
