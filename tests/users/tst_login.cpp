/*
 * Drives the login page through its own widgets and checks what a login leaves behind: the dialog
 * result, the error label, the marked fields, the AppGlobals values, and the settings and account
 * rows of the test station. A test builds a TestStation first, adds accounts and settings to it,
 * and only then creates a LoginPage, because the page reads the offered device types and account
 * names while it is being built. AppGlobals is shared by the whole run, so init() puts it back
 * before the next test. The texts compared are the Chinese ones.
 */
#include "common/FileBytes.h"
#include "common/RememberedNotices.h"
#include "users/NLogin.h"
#include "users/TestStation.h"
#include "users/UserAccounts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The login page in a dialog of its own, as start-up shows it.
struct LoginPage {
    LoginPage() : page(new NLogin(&dialog)) {}
    // The widgets are found by object name at each call. findChild gives null for an unknown name
    // and the tests use the result unchecked, so a widget renamed in the page must be renamed here
    // too.
    QComboBox *names() { return page->findChild<QComboBox *>(QStringLiteral("comboName")); }
    QComboBox *types() { return page->findChild<QComboBox *>(QStringLiteral("comboDeviceType")); }
    QLineEdit *password() { return page->findChild<QLineEdit *>(QStringLiteral("editPassword")); }
    QString error() { return page->findChild<QLabel *>(QStringLiteral("labelErrorText"))->text(); }
    // Sets the edit text instead of picking an entry, so names that are not listed can be tried as
    // well. The name goes in before the password because a change of account empties the password
    // field. The click is delivered before mouseClick returns, so callers can read error() and
    // dialog.result() on the next line.
    void login(const QString &name, const QString &pw)
    {
        names()->setEditText(name);
        password()->setText(pw);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnLogin")),
                          Qt::LeftButton);
    }
    // Must stay declared before page: members are built in declaration order, and the constructor
    // hands the address of this dialog to NLogin.
    QDialog dialog;
    NLogin *page;
};

// The style sheet of a field marked as wrong. failedChecks() compares it as a whole string, so
// even the space before the closing brace has to match what the page sets.
const QString mark = QStringLiteral("QLineEdit{border:1px solid red }");

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. Without it, a login name or
    // device category left by an earlier login could satisfy or spoil the checks of the next one.
    void init()
    {
        // The station's type switches are written under zh/ and the expected messages are Chinese,
        // so the language has to be set before a page is created.
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::categoryNames.clear();
        AppGlobals::loginName.clear();
        AppGlobals::deviceCategory = 0;
    }

    void offeredDeviceTypes_data()
    {
        QTest::addColumn<int>("audiometer");
        QTest::addColumn<int>("oae");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("both") << 1 << 1 << QStringList({"纯音听力计", "OAE耳声发射"});
        QTest::newRow("OAE only") << 0 << 1 << QStringList({"OAE耳声发射"});
        // The value 2 for OAE shows that only 1 switches a type on; a test for non-zero would
        // offer both types here.
        QTest::newRow("audiometer only") << 1 << 2 << QStringList({"纯音听力计"});
        QTest::newRow("none") << 0 << 0 << QStringList();
    }
    void offeredDeviceTypes()
    {
        QFETCH(int, audiometer);
        QFETCH(int, oae);
        QFETCH(QStringList, offered);
        TestStation station;
        // The spelling "Categroy" is part of the stored key. Changing it on one side only would
        // leave the setting unread.
        station.setSystem(QStringLiteral("zh/Categroy_A"), audiometer);
        station.setSystem(QStringLiteral("zh/Categroy_C"), oae);
        LoginPage login;
        QStringList shown;
        for (int i = 0; i < login.types()->count(); ++i)
            shown << login.types()->itemText(i);
        // Compares the order as well as the content: with both types on, the audiometer comes
        // before OAE.
        QCOMPARE(shown, offered);
        QCOMPARE(AppGlobals::categoryNames.size(), offered.size());
        // The OAE picture belongs to a page that offers OAE and nothing else. For the row "both"
        // the list has two entries, so oaeShown is false and the style sheet must not name that
        // picture.
        const bool oaeShown = offered == QStringList({"OAE耳声发射"});
        QCOMPARE(login.page->findChild<QFrame *>(QStringLiteral("frame"))
                     ->styleSheet()
                     .contains(QLatin1String("OAE_EN.png")),
                 oaeShown);
    }

    // A correct name and password are not enough when both types are switched off. The login must
    // stop before it touches AppGlobals, so that no half-finished session is left.
    void loginWithoutOfferedTypeIsRefused()
    {
        TestStation station;
        station.setSystem(QStringLiteral("zh/Categroy_A"), 0);
        station.setSystem(QStringLiteral("zh/Categroy_C"), 0);
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D")));
        LoginPage login;
        login.login(QStringLiteral("doc"), QStringLiteral("pw"));
        QVERIFY(login.error().contains(QStringLiteral("没有可用的设备类型")));
        // Rejected is 0, which is also the result of a dialog that has not been closed yet. This
        // check therefore means "not accepted", not that the page closed the dialog.
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(AppGlobals::deviceCategory, char(0));
        QVERIFY(AppGlobals::loginName.isEmpty());
    }

    // Follows the remembered type both ways. The stored C preselects OAE; the operator switches to
    // the audiometer; the login then sets deviceCategory to 'A' and overwrites the stored C with
    // A.
    void lastCategoryIsPreselectedAndStored()
    {
        TestStation station;
        station.setSystem(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("C"));
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D")));
        LoginPage login;
        QCOMPARE(login.types()->currentText(), QStringLiteral("OAE耳声发射"));
        login.types()->setCurrentIndex(login.types()->findText(QStringLiteral("纯音听力计")));
        login.login(QStringLiteral("doc"), QStringLiteral("pw"));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppGlobals::loginName, QStringLiteral("doc"));
        QCOMPARE(AppGlobals::deviceCategory, 'A');
        QCOMPARE(station.system(QStringLiteral("Categroy/LastCategroy")), QStringLiteral("A"));
        // The account was added without a login time, so any value found here was written by this
        // login.
        QVERIFY(!station.value(QStringLiteral("select LastLogin from TUserInfo")).isEmpty());
    }

    // A link planted at system.ini: the login goes on with the chosen type,
    // and the operator hears once that it was not remembered.
    void unsavedDeviceTypeIsToldOnce()
    {
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D")));
        // Has to exist before the first login to collect the notices of both.
        RememberedNotices notices;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("system.ini"));
        // Both pages read the offered types before the link is planted.
        LoginPage first;
        // Built now, while system.ini is still an ordinary file, so that the two logins differ
        // from a normal one only in the attempt to store the type.
        LoginPage second;
        QVERIFY(moveBehindLink(systemIniPath(), victim));
        // Read after the move, because the file is at this path only from then on. These bytes are
        // the reference for the last check.
        const QByteArray kept = fileBytes(victim);
        for (LoginPage *login : {&first, &second}) {
            login->login(QStringLiteral("doc"), QStringLiteral("pw"));
            QCOMPARE(login->dialog.result(), int(QDialog::Accepted));
        }
        // Two logins have failed to store the type, yet one text is expected: the second failure
        // stays silent.
        QCOMPARE(notices.texts.size(), 1);
        QVERIFY2(notices.texts.first().startsWith(QStringLiteral("未能记住所选的设备类型：")),
                 qPrintable(notices.texts.first()));
        // The notice has to name the path the station uses, written with the platform's
        // separators, and not the place the link leads to.
        QVERIFY2(notices.texts.first().contains(QDir::toNativeSeparators(systemIniPath())),
                 qPrintable(notices.texts.first()));
        // Unchanged bytes show that neither login wrote through the link.
        QCOMPARE(fileBytes(victim), kept);
    }

    // An empty markedField means that neither input field gets the red border.
    void failedChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("markedField");
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "请添加用户"
                                    << "comboName";
        // The station holds only the account doc, so this row also shows that the administrator's
        // password is checked without an account row of that name.
        QTest::newRow("wrong admin password") << "admin"
                                              << "x"
                                              << "管理员密码错误"
                                              << "editPassword";
        QTest::newRow("unknown name") << "nobody"
                                      << ""
                                      << "用户名不存在"
                                      << "";
        // The stored password is "pw"; the capitals show that case counts.
        QTest::newRow("wrong password") << "doc"
                                        << "PW"
                                        << "密码错误"
                                        << "editPassword";
    }
    void failedChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(QString, markedField);
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D")));
        LoginPage login;
        login.login(name, password);
        QCOMPARE(login.error(), error);
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        // Goes through both fields, so a mark on the wrong field fails just like a missing one.
        // For "unknown name" both comparisons must be false.
        for (const char *field : {"comboName", "editPassword"})
            QCOMPARE(login.page->findChild<QWidget *>(QLatin1String(field))->styleSheet() == mark,
                     markedField == QLatin1String(field));
        // Typing again clears the marks and the message.
        QTest::keyClick(login.password(), Qt::Key_A);
        QVERIFY(login.error().isEmpty());
        QVERIFY(login.password()->styleSheet().isEmpty());
    }

    // The administrator is not an ordinary account. A row named admin, with a password of its own,
    // is neither listed nor used for the check. The login sets loginName and nothing else: the
    // category stays 0, the remembered C stays, and the row gets no login time.
    void administratorChangesNothing()
    {
        TestStation station;
        station.setSystem(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("C"));
        QVERIFY(
            station.addUser(QStringLiteral("admin"), QStringLiteral("row"), QStringLiteral("X")));
        LoginPage login;
        QCOMPARE(login.names()->findText(QStringLiteral("admin")), -1);
        login.login(QStringLiteral("admin"), QStringLiteral("quvardo"));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppGlobals::loginName, QStringLiteral("admin"));
        QCOMPARE(AppGlobals::deviceCategory, char(0));
        QCOMPARE(station.system(QStringLiteral("Categroy/LastCategroy")), QStringLiteral("C"));
        QVERIFY(station.value(QStringLiteral("select LastLogin from TUserInfo")).isEmpty());
    }

    // After a failed schema upgrade the administrator can still log in and
    // reach the system settings; an ordinary account is refused.
    void failedUpgradeLeavesOnlyTheAdministrator()
    {
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D")));
        // A view where a table belongs: creating the table fails.
        QVERIFY(execSql(QStringLiteral("sqlite3"), QStringLiteral("drop table TDeviceInfo")));
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("create view TDeviceInfo as select 1 as SN")));
        // The flag is on only while the page is built, which is when the upgrade runs and fails.
        // It is cleared at once because it is global and would make later pages try the upgrade
        // too.
        AppGlobals::dbUpgrade = true;
        LoginPage login;
        AppGlobals::dbUpgrade = false;
        QVERIFY(!station.dbErrors.isEmpty());
        const QString failed = QStringLiteral("数据库升级失败，请关闭软件后重新打开。");
        QCOMPARE(login.error(), failed);
        QVERIFY(login.page->findChild<QPushButton *>(QStringLiteral("btnLogin"))->isEnabled());
        // The account doc exists, but after a failed upgrade the list stays empty.
        QCOMPARE(login.names()->count(), 0);

        // The password is right, so the refusal comes from the failed upgrade alone, and its
        // message must still be there afterwards.
        login.login(QStringLiteral("doc"), QStringLiteral("pw"));
        QCOMPARE(login.error(), failed);
        QVERIFY(login.dialog.result() != int(QDialog::Accepted));
        QVERIFY(AppGlobals::loginName.isEmpty());

        // The administrator's password is still checked in this state, and a wrong one shows its
        // own message in place of the upgrade text.
        login.login(QStringLiteral("admin"), QStringLiteral("wrong"));
        QCOMPARE(login.error(), QStringLiteral("管理员密码错误"));
        login.login(QStringLiteral("admin"), QStringLiteral("quvardo"));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppGlobals::loginName, QStringLiteral("admin"));
    }

    // Once the administrator's password is changed, the one the station
    // came with no longer opens it; the new one does.
    void changedAdministratorPasswordRetiresTheDefault()
    {
        TestStation station;
        QVERIFY(UserAccounts::setAdminPassword(QStringLiteral("n3w-admin")));
        LoginPage refused;
        refused.login(UserAccounts::adminLoginName, UserAccounts::defaultAdminPassword);
        QCOMPARE(refused.error(), QStringLiteral("管理员密码错误"));
        QCOMPARE(refused.dialog.result(), int(QDialog::Rejected));
        QVERIFY(AppGlobals::loginName.isEmpty());
        // A second page, so that the result and message of the refused attempt cannot carry over
        // into this one.
        LoginPage accepted;
        accepted.login(UserAccounts::adminLoginName, QStringLiteral("n3w-admin"));
        QCOMPARE(accepted.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppGlobals::loginName, UserAccounts::adminLoginName);
    }

    void emptyAccountListShowsHintAndNewNameEmptiesPassword()
    {
        {
            // The inner block ends the first page and station before the second station is
            // created, so two stations never exist at once.
            TestStation station;
            LoginPage login;
            QCOMPARE(login.names()->count(), 0);
            QCOMPARE(login.names()->lineEdit()->placeholderText(),
                     QStringLiteral("请点击右侧[+]新增账号"));
        }
        TestStation station;
        // The later login time puts a first, so it is the current entry, and b is at index 1.
        QVERIFY(station.addUser(QStringLiteral("a"), QString(), QStringLiteral("A"),
                                QStringLiteral("2026-01-02 00:00:00")));
        QVERIFY(station.addUser(QStringLiteral("b"), QString(), QStringLiteral("B"),
                                QStringLiteral("2026-01-01 00:00:00")));
        LoginPage login;
        QCOMPARE(login.names()->currentText(), QStringLiteral("a"));
        // Stands for a password typed for a. Once b is chosen it belongs to the wrong account and
        // must be gone.
        login.password()->setText(QStringLiteral("typed"));
        login.names()->setCurrentIndex(1);
        QVERIFY(login.password()->text().isEmpty());
        // An empty password logs in an account that has none.
        login.login(QStringLiteral("b"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
    }

    // The operator types an account that is listed but not the current one,
    // tabs to the password, types it and presses Enter.
    void typedNameTabPasswordLogsIn()
    {
        TestStation station;
        // The later time makes a the preselected account, so doc is listed but not current, which
        // is the case to be tested.
        QVERIFY(station.addUser(QStringLiteral("a"), QStringLiteral("pa"), QStringLiteral("A"),
                                QStringLiteral("2026-01-02 00:00:00")));
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("D"),
                                QStringLiteral("2026-01-01 00:00:00")));
        LoginPage login;
        login.dialog.show();
        // Focus moves only within an active window. From here on keys go to whichever widget has
        // the focus, so a wrong focus step sends the text to the wrong field and the test fails.
        QApplication::setActiveWindow(&login.dialog);
        QVERIFY(QTest::qWaitForWindowActive(&login.dialog));
        // The last account is preselected: its password is what comes next.
        QCOMPARE(QApplication::focusWidget(), login.password());
        QTest::mouseClick(login.names()->lineEdit(), Qt::LeftButton);
        // The line edit of an editable combo box uses the box as its focus proxy, so the box
        // reports the focus and passes typed keys on.
        QVERIFY(login.names()->hasFocus());
        // Typing replaces the selected text. Without the selection, "doc" would be added to the
        // "a" already there.
        login.names()->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("doc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(login.names()->currentText(), QStringLiteral("doc"));
        QCOMPARE(QApplication::focusWidget(), login.password());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
        // Shows that leaving the name field did not empty the password late, after typing had
        // begun.
        QCOMPARE(login.password()->text(), QStringLiteral("pw"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(login.error().isEmpty(), qPrintable(login.error()));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppGlobals::loginName, QStringLiteral("doc"));
    }

    // Picking an account from the list moves on to its password.
    void pickedNameMovesToPassword()
    {
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("a"), QString(), QStringLiteral("A"),
                                QStringLiteral("2026-01-02 00:00:00")));
        QVERIFY(station.addUser(QStringLiteral("b"), QString(), QStringLiteral("B"),
                                QStringLiteral("2026-01-01 00:00:00")));
        LoginPage login;
        login.dialog.show();
        QApplication::setActiveWindow(&login.dialog);
        QVERIFY(QTest::qWaitForWindowActive(&login.dialog));
        // The preselected account has put the focus on the password, so it must be set back to the
        // list before a key can choose a name.
        login.names()->setFocus();
        // One step down goes from a at index 0 to b at index 1, and that change is what moves the
        // focus on.
        QTest::keyClick(login.names(), Qt::Key_Down);
        QCOMPARE(login.names()->currentText(), QStringLiteral("b"));
        QCOMPARE(QApplication::focusWidget(), login.password());
    }
};

// Supplies a QApplication, which the widgets need. The moc output is included below it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
