/*
 * Drives the account pages as an operator does, with clicks and keys, and checks what reaches the
 * database, the signature files and the dialogs' results. Before each test or data row init()
 * builds a new station with two accounts, and cleanup() destroys it. Simple tests act on a page in
 * a Framed dialog that is not executed; tests of modal flows hand their steps to whenRunning()
 * before the call that blocks. Expected texts are Chinese, so tests that switch the language set
 * it back at their end.
 */
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NItemUserInfo.h"
#include "nControls/NMessageBox.h"
#include "users/LastLoginText.h"
#include "users/NESignDesign.h"
#include "users/NAddUserPage.h"
#include "users/NAdminPasswordPage.h"
#include "users/NLogin.h"
#include "users/NModifyESign.h"
#include "users/NModifyPassword.h"
#include "users/NSwitchUserPage.h"
#include "users/PasswordHash.h"
#include "users/SignatureBox.h"
#include "users/SignatureFile.h"
#include "users/TestStation.h"
#include "users/UserAccounts.h"

#include "common/FileSizeLimit.h"
#include "common/HostilePictures.h"
#include "common/WholeFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Compared as exact text with a refused field's style sheet, so the space before the closing brace
// counts.
const QString mark = QStringLiteral("QLineEdit{border:1px solid red }");

// Puts a page into a dialog and reaches its widgets by object name. The dialog is not executed: a
// click runs the page's handler directly, and result() stays 0 until the page finishes the dialog,
// with 1 for success.
template <class Page> struct Framed {
    template <class... Args> explicit Framed(Args &&...args) : page(new Page(args...))
    {
        dialog.setContent(page, QStringLiteral("title"));
    }
    QLineEdit *edit(const char *name) { return page->template findChild<QLineEdit *>(name); }
    QString label(const char *name) { return page->template findChild<QLabel *>(name)->text(); }
    void click(const char *name)
    {
        QTest::mouseClick(page->template findChild<QPushButton *>(name), Qt::LeftButton);
    }
    NDialog dialog;
    Page *page;
};

QImage inkPicture()
{
    QImage picture(384, 144, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Zero makes them all transparent, so the black line
    // drawn next is the only ink.
    picture.fill(0);
    for (int x = 20; x < 300; ++x)
        picture.setPixel(x, 70, qRgba(0, 0, 0, 255));
    return picture;
}

// An operator's stroke across a designer's drawing area.
void drawLine(QWidget *viewport)
{
    // The events are built by hand because a move has to carry the held button. Press and release
    // name the left button as the one that changed, a move names none, and after the release no
    // button is held any more.
    const auto send = [viewport](QEvent::Type type, const QPoint &at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(40, 60));
    // Steps of ten pixels, with the height going through 70, 80 and 60, give a zigzag instead of a
    // single jump.
    for (int x = 40; x <= 240; x += 10)
        send(QEvent::MouseMove, QPoint(x, 60 + (x % 30)));
    send(QEvent::MouseMove, QPoint(240, 60));
    send(QEvent::MouseButtonRelease, QPoint(240, 60));
}

// Finds a visible widget by its class name, subclasses included, among all widgets of the program.
// If there is none, the open dialogs are rejected, so that a blocked exec() returns and the test
// can fail on the null pointer instead of hanging.
QWidget *findPage(const char *className)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->inherits(className) && w->isVisible())
            return w;
    // Never leave a modal dialog running when the page is not there.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    return nullptr;
}

// A missing file and an empty one both give no bytes, so the tests that use this plant or save
// files with content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY leaves this helper only; the calling test is marked as failed but goes on.
void plantFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden entries are listed too, so that a temporary file left behind by a failed save shows up in
// a comparison.
QStringList configEntries()
{
    return QDir(AppGlobals::configDir)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The box breaks its text into lines where it had spaces.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Answers the warning box a page opens while it acts: returns its text,
// without the spaces and line breaks.
class WarningReader {
public:
    // Has to exist before the click that opens the box: that click returns once the box is closed,
    // and meanwhile this timer fires in the box's own event loop.
    WarningReader()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *label = modal->findChild<QLabel *>(QStringLiteral("labelWarning")))
                text = withoutSpaces(label->text());
            // The click is queued, so the timer's handler has returned before the box starts to
            // close. The text was read beforehand, as the label may be gone afterwards.
            if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnWarning_ok")))
                QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
        });
        poll.start(50);
    }
    QTimer poll;
    QString text;
};

// Thirty-two hexadecimal digits in both cases, the form of name that a copied report picture has.
// Such a login name is refused like "logo".
const QString hexName = QStringLiteral("0123456789abcdef0123456789ABCDEF");

} // namespace

class TestAccountPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }

    void init()
    {
        // The station before must already be gone: reset() deletes the old object after the new
        // one is built, and the old destructor would then remove the connection and the error
        // presenter that the new one had just set up.
        station.reset(new TestStation);
        QVERIFY(station->addUser("doc", PasswordHash::hash("pw1"), "Dr. Wang",
                                 "2021-06-01 08:00:00"));
        // Bea has an empty password and no last login; switchUserTakesOver() relies on both.
        QVERIFY(station->addUser("Bea", PasswordHash::hash(""), "Dr. Li"));
        // The list in memory is filled by hand because the accounts were inserted with SQL. The
        // administrator appears in this list but has no row in TUserInfo, so the table counts two
        // accounts.
        AppGlobals::users = {{"doc", "Dr. Wang"}, {"Bea", "Dr. Li"}, {"admin", ""}};
        AppGlobals::loginName = QStringLiteral("doc");
    }
    // Destroys the station after each data row, which closes the database and then removes its
    // folder.
    void cleanup() { station.reset(); }

    void addUserRefusals_data()
    {
        // Each row spoils one entry. The password typed is "a" in all rows, so a confirmation of
        // "b" is the mismatch. The row "Logo" shows that the names of the report pictures are
        // compared without regard to case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("marked");
        QTest::newRow("empty name") << "" << "a" << "D" << "用户名不能为空" << "editUserName";
        QTest::newRow("admin") << "admin" << "a" << "D" << "admin不能作为用户名" << "editUserName";
        QTest::newRow("existing") << "doc" << "a" << "D" << "用户名已存在" << "editUserName";
        QTest::newRow("mismatch") << "new" << "b" << "D" << "密码确认输入有误"
                                  << "editPasswordConfirm";
        QTest::newRow("no physician") << "new" << "a" << "" << "医师姓名不能为空"
                                      << "editDoctorName";
        const QString badChars = "用户名不能包含“/”、“\\”、引号或控制字符";
        QTest::newRow("slash") << "a/b" << "a" << "D" << badChars << "editUserName";
        QTest::newRow("backslash") << "a\\b" << "a" << "D" << badChars << "editUserName";
        QTest::newRow("quote") << "o'neil" << "a" << "D" << badChars << "editUserName";
        QTest::newRow("double quote") << "a\"b" << "a" << "D" << badChars << "editUserName";
        QTest::newRow("control") << "a\tb" << "a" << "D" << badChars << "editUserName";
        QTest::newRow("dot dot") << ".." << "a" << "D" << "用户名不能以“.”开头" << "editUserName";
        QTest::newRow("hidden") << ".x" << "a" << "D" << "用户名不能以“.”开头" << "editUserName";
        // Signature files sit beside the report head pictures.
        for (const QString &name : {QStringLiteral("logo"), QStringLiteral("picture"),
                                    QStringLiteral("Logo"), hexName})
            QTest::addRow("%s", qPrintable(name))
                << name << "a" << "D" << QStringLiteral("“%1”是报告图片使用的名称，不能作为用户名").arg(name)
                << "editUserName";
    }
    void addUserRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, confirm);
        QFETCH(QString, doctor);
        QFETCH(QString, error);
        QFETCH(QString, marked);
        Framed<NAddUserPage> add;
        add.edit("editUserName")->setText(name);
        add.edit("editPassword")->setText("a");
        add.edit("editPasswordConfirm")->setText(confirm);
        add.edit("editDoctorName")->setText(doctor);
        add.click("btnAdd");
        QCOMPARE(add.label("labelErr"), error);
        QCOMPARE(add.edit(marked.toLatin1())->styleSheet(), mark);
        // The dialog must still be unfinished and the table must still hold the two accounts from
        // init(): a refusal changes nothing but the page.
        QCOMPARE(add.dialog.result(), 0);
        QCOMPARE(station->value("select count(*) from TUserInfo"), QStringLiteral("2"));
        // Typing into the marked field takes its mark away; the message stays
        // until the next attempt.
        QTest::keyClick(add.edit(marked.toLatin1()), Qt::Key_X);
        QCOMPARE(add.edit(marked.toLatin1())->styleSheet(), QString());
        QCOMPARE(add.label("labelErr"), error);
    }

    void loginNameLimits()
    {
        // Fifty characters is the longest login name accepted, and the fifty-first is refused.
        QVERIFY(SignatureFile::loginNameProblem(QString(50, 'a')).isEmpty());
        QVERIFY(!SignatureFile::loginNameProblem(QString(51, 'a')).isEmpty());
        // A name that could lead out of the folder gets an empty path instead of a cleaned one, so
        // callers have to expect an empty result.
        QVERIFY(SignatureFile::path(QStringLiteral("../x")).isEmpty());
        Framed<NAddUserPage> add;
        add.edit("editUserName")->setText(QString(51, 'a'));
        // The field cuts the text itself, even when it is set by code, so an overlong name does
        // not get as far as the check.
        QCOMPARE(add.edit("editUserName")->text().size(), 50);
        // Only ASCII letters, digits, "." and "-" can be typed as a password.
        QTest::keyClicks(add.edit("editPassword"), "ab#c d.-9");
        // The number sign and the space are dropped one by one; the characters around them stay.
        QCOMPARE(add.edit("editPassword")->text(), QStringLiteral("abcd.-9"));
    }

    void addUserStoresHashAndSignature()
    {
        Framed<NAddUserPage> add;
        // The capital letter matters: "admin" is refused in addUserRefusals(), while "Admin" is an
        // ordinary account.
        add.edit("editUserName")->setText("Admin");
        add.edit("editPassword")->setText("s3cret");
        add.edit("editPasswordConfirm")->setText("s3cret");
        // Quotes are allowed in a physician's name, though not in a login name, and must come back
        // from the database unchanged.
        add.edit("editDoctorName")->setText("Dr. O'Brien \"Jr\"");
        add.page->signatureBox()->setPicture(inkPicture());
        add.click("btnAdd");
        QCOMPARE(add.dialog.result(), 1);
        const QString stored = station->value("select Password from TUserInfo where LoginName=?",
                                              {"Admin"});
        // The stored value has the form of a hash and does not contain the password; that it
        // belongs to this password is shown by checkPassword() below.
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains("s3cret"));
        QCOMPARE(station->value("select DispName from TUserInfo where LoginName=?", {"Admin"}),
                 QStringLiteral("Dr. O'Brien \"Jr\""));
        QVERIFY(station->value("select LastLogin from TUserInfo where LoginName=?", {"Admin"})
                    .isEmpty());
        QCOMPARE(UserAccounts::checkPassword("Admin", "s3cret"), UserAccounts::Check::Accepted);
        QVERIFY(SignatureFile::exists("Admin"));
        QCOMPARE(QImage(SignatureFile::path("Admin")).size(), QSize(384, 144));
    }

    void newAccountNeverInheritsLeftoverSignature()
    {
        // A signature file with no account to it. A page without a picture must delete this file,
        // or the new account would sign with someone else's stroke.
        QVERIFY(SignatureFile::save("ghost", inkPicture()));
        Framed<NAddUserPage> add;
        add.edit("editUserName")->setText("ghost");
        add.edit("editDoctorName")->setText("D");
        // No password was typed. An empty one is allowed and is stored like any other, as the
        // check below confirms.
        add.click("btnAdd");
        QCOMPARE(add.dialog.result(), 1);
        QCOMPARE(UserAccounts::checkPassword("ghost", ""), UserAccounts::Check::Accepted);
        QVERIFY(!SignatureFile::exists("ghost"));
    }

    // Accounts made before these names were refused: their signature pages,
    // their removal and the reports never touch the head pictures.
    void oldAccountsNamedLikeHeadPicturesLeaveThemAlone()
    {
        // Each planted file holds its own name as content, so that a deletion, an overwrite or a
        // mix-up of two files would show at the end.
        const QString copy = hexName + QStringLiteral(".png");
        for (const QString &file : {QStringLiteral("logo.png"), QStringLiteral("picture.png"), copy})
            plantFile(QDir(AppGlobals::configDir).filePath(file), file.toUtf8());
        // Inserted with SQL, because the page refuses these names.
        for (const QString &login : {QStringLiteral("logo"), QStringLiteral("picture"), hexName})
            QVERIFY(station->addUser(login, PasswordHash::hash("pw"), "D"));
        for (const QString &login : {QStringLiteral("logo"), QStringLiteral("picture"), hexName}) {
            // The empty path is the common rule behind the next checks: without a path there is no
            // signature to find or to save. The account itself can still be removed.
            QVERIFY(SignatureFile::path(login).isEmpty());
            QVERIFY(!SignatureFile::exists(login));
            QString problem;
            QVERIFY(!SignatureFile::save(login, inkPicture(), &problem));
            QVERIFY2(problem.contains(login), qPrintable(problem));
            QVERIFY(UserAccounts::removeAccount(login));
        }
        for (const QString &file : {QStringLiteral("logo.png"), QStringLiteral("picture.png"), copy})
            QCOMPARE(fileBytes(QDir(AppGlobals::configDir).filePath(file)), file.toUtf8());
        // Signatures of ordinary accounts stay where they always were.
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        QCOMPARE(SignatureFile::path("doc"), QDir(AppGlobals::configDir).filePath("doc.png"));
    }

    // A changed signature on a nearly full disk: the one before stays whole,
    // the page says why and stays open with the new picture.
    void changedSignatureOnAFullDiskKeepsTheOld()
    {
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        // Both the bytes and the folder listing are taken before the attempt, since a failed save
        // must neither damage the old file nor leave another beside it.
        const QByteArray before = fileBytes(SignatureFile::path("doc"));
        const QStringList filesBefore = configEntries();
        Framed<NModifyESign> page(QStringLiteral("doc"));
        // Filled with solid blue, so that one pixel read back at the end tells the new picture
        // from the old one, which is transparent there.
        QImage other = inkPicture();
        other.fill(qRgba(0, 0, 255, 255));
        page.page->signatureBox()->setPicture(other);
        WarningReader warning;
        {
            // The limit lasts as long as this object. The braces end it before the files are
            // compared and before the second, successful attempt.
            FileSizeLimit limit(64);
            page.click("btnModify");
        }
        QVERIFY2(warning.text.startsWith(QStringLiteral("签名未能保存：")), qPrintable(warning.text));
        QVERIFY(warning.text.contains(QStringLiteral("doc.png")));
        // The page must stay open, as the second click below uses the same page and the picture it
        // still holds.
        QCOMPARE(page.dialog.result(), 0);
        QCOMPARE(fileBytes(SignatureFile::path("doc")), before);
        QCOMPARE(configEntries(), filesBefore);
        // With room again the same page saves it.
        page.click("btnModify");
        QCOMPARE(page.dialog.result(), 1);
        QImage stored;
        QCOMPARE(SignatureFile::readPicture(SignatureFile::path("doc"), stored),
                 SignatureFile::Read::Ok);
        QCOMPARE(stored.pixel(0, 0), qRgba(0, 0, 255, 255));
    }

    // An account is added with its signature or not at all: never "添加成功"
    // on a failed write. (A file size limit would stop the database first;
    // a link where the signature goes fails the write alone.)
    void newAccountWhoseSignatureFailsIsNotAdded()
    {
        QTemporaryDir elsewhere;
        const QString file = SignatureFile::path("nurse");
        // The first argument is the target and the second the link. The target does not exist, so
        // a save that followed the link would create it, which is checked below.
        QVERIFY(QFile::link(elsewhere.filePath("victim"), file));
        const QStringList filesBefore = configEntries();
        Framed<NAddUserPage> add;
        add.edit("editUserName")->setText("nurse");
        add.edit("editDoctorName")->setText("Nurse Zhao");
        add.page->signatureBox()->setPicture(inkPicture());
        add.click("btnAdd");
        QCOMPARE(add.label("labelErr"), QStringLiteral("签名未能保存，账号未添加：")
                                            + WholeFile::linkRefusal(file));
        // The account is checked in three places: the dialog is not finished, the login name is
        // not found, and the message says why.
        QCOMPARE(add.dialog.result(), 0);
        QCOMPARE(UserAccounts::findAccount("nurse"), UserAccounts::Lookup::NotFound);
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("victim")));
        // Removing the account again took the planted link with it.
        QVERIFY(!WholeFile::isLink(file));
        // One entry fewer than before: the link is gone and nothing else was added or left behind.
        QCOMPARE(configEntries().size(), filesBefore.size() - 1);
    }

    void linkAtTheSignatureIsRefused_data()
    {
        // The two rows differ in what following the link would do: overwrite a file that exists,
        // or create one that does not.
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file") << false;
        QTest::newRow("dangling link") << true;
    }
    void linkAtTheSignatureIsRefused()
    {
        QFETCH(bool, dangling);
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim");
        if (!dangling)
            plantFile(victim, "precious");
        const QString file = SignatureFile::path("doc");
        QVERIFY(QFile::link(victim, file));
        Framed<NModifyESign> page(QStringLiteral("doc"));
        page.page->signatureBox()->setPicture(inkPicture());
        WarningReader warning;
        page.click("btnModify");
        // WarningReader strips all white space from the text it reads, so the expected text is
        // stripped as well.
        QVERIFY2(warning.text.contains(withoutSpaces(WholeFile::linkRefusal(file))),
                 qPrintable(warning.text));
        QCOMPARE(page.dialog.result(), 0);
        // The target must be as it was: still absent, or with the same content.
        if (dangling)
            QVERIFY(!QFileInfo::exists(victim));
        else
            QCOMPARE(fileBytes(victim), QByteArray("precious"));
    }

    void removingAccountRemovesSignature()
    {
        // Without a file to begin with, the last check would pass even if removal ignored
        // signatures.
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        QVERIFY(UserAccounts::removeAccount("doc"));
        QCOMPARE(UserAccounts::findAccount("doc"), UserAccounts::Lookup::NotFound);
        QVERIFY(!SignatureFile::exists("doc"));
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("marked");
        QTest::newRow("wrong old") << "doc" << "nope" << "n" << "n" << "原密码错误" << "editOrgPW";
        // This row is wrong in two ways: the new password equals the old one and the confirmation
        // differs. It fixes the order of the checks, in which the confirmation comes first.
        QTest::newRow("mismatch before same")
            << "doc" << "pw1" << "pw1" << "x" << "密码确认输入有误" << "editPWConfirm";
        QTest::newRow("same") << "doc" << "pw1" << "pw1" << "pw1" << "原密码与新密码相同"
                              << "editNewPW";
        // The account is missing from the table, so the mark goes to the user name and not to the
        // old password.
        QTest::newRow("unknown") << "nobody" << "" << "n" << "n" << "用户名不存在"
                                 << "editUserName";
    }
    void changePassword()
    {
        QFETCH(QString, account);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, error);
        QFETCH(QString, marked);
        // The stored hash itself is compared, so that writing the same password again, with a new
        // hash, would count as a change too.
        const QString before =
            station->value("select Password from TUserInfo where LoginName=?", {"doc"});
        Framed<NModifyPassword> page(account);
        page.edit("editOrgPW")->setText(old);
        page.edit("editNewPW")->setText(fresh);
        page.edit("editPWConfirm")->setText(confirm);
        page.click("btnModify");
        QCOMPARE(page.label("labelErrorText"), error);
        QCOMPARE(page.edit(marked.toLatin1())->styleSheet(), mark);
        QCOMPARE(page.dialog.result(), 0);
        QCOMPARE(station->value("select Password from TUserInfo where LoginName=?", {"doc"}),
                 before);
    }

    void changePasswordToEmptyAndBack()
    {
        Framed<NModifyPassword> page(QStringLiteral("doc"));
        QCOMPARE(page.edit("editOrgPW")->echoMode(), QLineEdit::Password);
        // The new password and its confirmation stay empty; an empty password is a valid choice
        // here as well.
        page.edit("editOrgPW")->setText("pw1");
        page.click("btnModify");
        QCOMPARE(page.dialog.result(), 1);
        QCOMPARE(UserAccounts::checkPassword("doc", ""), UserAccounts::Check::Accepted);
        QCOMPARE(UserAccounts::checkPassword("doc", "pw1"), UserAccounts::Check::WrongPassword);
    }

    // The administrator sets a new password without ever seeing the old one.
    void resetNeedsNoOldPasswordAndShowsNone()
    {
        Framed<NModifyPassword> page(QStringLiteral("doc"));
        // Switches the page from changing a password to resetting it: the old password's field is
        // disabled and empty, and no check of it takes place.
        page.page->setResetUser();
        QVERIFY(!page.edit("editOrgPW")->isEnabled());
        QVERIFY(page.edit("editOrgPW")->text().isEmpty());
        // This is the password the account already has. An ordinary change refuses it as the same,
        // but a reset does not compare, since that would tell the administrator what the old one
        // was.
        page.edit("editNewPW")->setText("pw1");
        page.edit("editPWConfirm")->setText("pw1");
        page.click("btnModify");
        QCOMPARE(page.dialog.result(), 1);
        QVERIFY(PasswordHash::isHash(
            station->value("select Password from TUserInfo where LoginName=?", {"doc"})));
        QCOMPARE(UserAccounts::checkPassword("doc", "pw1"), UserAccounts::Check::Accepted);
    }

    void switchUserListAndRefusal()
    {
        Framed<NSwitchUserPage> page;
        auto *combo = page.page->findChild<QComboBox *>("comboName");
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        // The list is sorted, unlike AppGlobals::users, and leaves out the administrator. The user
        // who is logged in is selected.
        QCOMPARE(listed, QStringList({"Bea", "doc"}));
        QCOMPARE(combo->currentText(), QStringLiteral("doc"));
        QVERIFY(page.label("labelErrorText").isEmpty());
        page.edit("editPassword")->setText("wrong");
        page.click("btnSwitch");
        QCOMPARE(page.label("labelErrorText"), QStringLiteral("密码错误"));
        // A wrong password leaves the present user logged in.
        QCOMPARE(AppGlobals::loginName, QStringLiteral("doc"));
        // Here typing takes the message away, unlike on the page for adding accounts, where it
        // stays until the next attempt.
        QTest::keyClick(page.edit("editPassword"), Qt::Key_A);
        QVERIFY(page.label("labelErrorText").isEmpty());
    }

    void switchUserTakesOver()
    {
        // Set to a known value so that the check below can show that changing the user leaves it
        // alone.
        AppGlobals::deviceCategory = 'A';
        Framed<NSwitchUserPage> page;
        page.page->findChild<QComboBox *>("comboName")->setCurrentText("Bea");
        // The password field is left empty, which is right for Bea.
        page.click("btnSwitch");
        QCOMPARE(page.dialog.result(), 1);
        QCOMPARE(AppGlobals::loginName, QStringLiteral("Bea"));
        QCOMPARE(AppGlobals::deviceCategory, 'A');
        // Bea had no last login in init(), so any value here was written by the switch.
        QVERIFY(!station->value("select LastLogin from TUserInfo where LoginName=?", {"Bea"})
                     .isEmpty());
    }

    void changeSignatureKeepsAndRemoves()
    {
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        {
            // The first page is cancelled and must leave the file alone; the braces destroy it
            // before the second page opens.
            Framed<NModifyESign> page(QStringLiteral("doc"));
            QCOMPARE(page.edit("editDispName")->text(), QStringLiteral("Dr. Wang"));
            QVERIFY(page.page->signatureBox()->isFilled());
            // The dialog is not shown, so isVisible() would be false for all of its widgets.
            // isHidden() tells whether the page itself has hidden the button.
            QVERIFY(!page.page->findChild<QPushButton *>("btnDel")->isHidden());
            QVERIFY(page.page->findChild<QPushButton *>("btnFromPic")->isHidden());
            page.click("btnCancel");
            QCOMPARE(page.dialog.result(), 0);
        }
        QVERIFY(SignatureFile::exists("doc"));
        Framed<NModifyESign> page(QStringLiteral("doc"));
        // The bin empties the box only. The file is deleted when the page is confirmed, which is
        // why cancelling keeps it.
        page.click("btnDel");
        QVERIFY(!page.page->signatureBox()->isFilled());
        page.click("btnModify");
        QCOMPARE(page.dialog.result(), 1);
        // A deleted signature is no longer printed on reports.
        QVERIFY(!SignatureFile::exists("doc"));
    }

    // Once the designer or the picture chooser has filled the signature box,
    // the buttons that opened them give way to the pencil and the bin: the
    // keys go to the page's default button, so Return adds or saves and
    // never opens a designer or a chooser again. At the login window (no
    // main window: page and designer are windows of their own) and over the
    // main window, with the mouse and keys an operator uses.
    void keysAfterTheSignatureIsFilled_data()
    {
        // Three switches, of which five combinations are tried; changing a signature without a
        // main window is not among them.
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<bool>("addPage");
        QTest::addColumn<bool>("fromPicture");
        QTest::newRow("login window, add, design") << false << true << false;
        QTest::newRow("login window, add, picture") << false << true << true;
        QTest::newRow("main window, add, design") << true << true << false;
        QTest::newRow("main window, change, picture") << true << false << true;
        QTest::newRow("main window, change, design") << true << false << false;
    }
    void keysAfterTheSignatureIsFilled()
    {
        QFETCH(bool, mainWindow);
        QFETCH(bool, addPage);
        QFETCH(bool, fromPicture);
        const QString file = QDir(station->home.path()).filePath("signature.png");
        QVERIFY(inkPicture().save(file));
        // Declared before the dialog and therefore destroyed after it. It stays empty in the rows
        // for the login window.
        std::unique_ptr<StandInMainDialog> main;
        if (mainWindow) {
            main = std::make_unique<StandInMainDialog>();
            QVERIFY(main->showActive());
        }
        NDialog dialog;
        QWidget *page = addPage ? static_cast<QWidget *>(new NAddUserPage)
                                : new NModifyESign(QStringLiteral("doc"));
        dialog.setContent(page, addPage ? QStringLiteral("添加账号") : QStringLiteral("修改签名"));
        // Checks the precondition of the row: without a main window the dialog has to be a window
        // of its own.
        QCOMPARE(dialog.isTopLevelMode(), !mainWindow);
        auto *opener = page->findChild<QPushButton *>(fromPicture ? "btnFromPic" : "btnDesign");
        auto *ok = page->findChild<QPushButton *>(addPage ? "btnAdd" : "btnModify");
        int okClicks = 0;
        connect(ok, &QPushButton::clicked, this, [&okClicks] { ++okClicks; });
        // A designer or chooser that opens again is counted and closed.
        int reopened = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&reopened] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (!w->isVisible() || !(qobject_cast<QFileDialog *>(w) || qobject_cast<NESignDesign *>(w)))
                    continue;
                // The designer is a page inside a dialog, while the file chooser is a dialog
                // itself. Climbing to the nearest QDialog gives the window to reject in both
                // cases.
                QWidget *frame = w;
                while (frame && !qobject_cast<QDialog *>(frame))
                    frame = frame->parentWidget();
                ++reopened;
                static_cast<QDialog *>(frame)->reject();
                // Rejecting may destroy widgets of the list being walked, so the loop ends here;
                // the next tick looks again.
                return;
            }
        });
        // A failed QVERIFY inside the steps leaves the lambda, not the test. This flag is set at
        // their end, so the check after exec() also catches steps that stopped early or did not
        // run.
        bool checked = false;
        whenRunning([&] {
            // Runs however the steps are left, a failed check included. Without it the dialog
            // would stay open and exec() would not return.
            const auto end = qScopeGuard([&] {
                watch.stop();
                if (dialog.isVisible())
                    dialog.reject();
            });
            // Registered before the click on the opener, because that click does not return until
            // the chooser or designer has been closed again.
            const PageVisit filling = fromPicture ? onPage("QFileDialog", [&file](QWidget *w) {
                auto *chooser = static_cast<QFileDialog *>(w);
                // The file's path pasted where the chooser takes a name (typed,
                // its completer would race for the Return), and Return.
                QVERIFY(QTest::qWaitForWindowExposed(chooser));
                auto *name = chooser->findChild<QLineEdit *>("fileNameEdit");
                QVERIFY(name);
                name->setFocus();
                name->setText(file);
                QTest::keyClick(name, Qt::Key_Return);
                if (chooser->isVisible())
                    chooser->reject();
            }) : onPage("NESignDesign", [](QWidget *designer) {
                drawLine(designer->findChild<QGraphicsView *>("graphicsView")->viewport());
                QTest::mouseClick(designer->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            });
            QTest::mouseClick(opener, Qt::LeftButton);
            // Shows that the expected window did appear; otherwise the later checks would be about
            // a box that was not filled this way.
            QVERIFY(filling.happened());
            QVERIFY(opener->isHidden());
            QVERIFY(!page->findChild<QPushButton *>("btnEdit")->isHidden());
            // The window manager gives the page's window the keys back.
            dialog.window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog.window()));
            // The name is read before the key is sent, since Return may finish the dialog and move
            // the focus.
            QWidget *keys = QApplication::focusWidget();
            const QString keysName = keys ? keys->objectName() : QStringLiteral("none");
            // Started only now: earlier it would have counted and rejected the designer or chooser
            // that was opened on purpose.
            watch.start(10);
            QTest::keyClick(keys, Qt::Key_Return);
            // The number of reopened windows is compared first, as the most telling failure; then
            // that Return pressed the default button once and that this button held the keys.
            QCOMPARE(reopened, 0);
            QCOMPARE(okClicks, 1);
            QCOMPARE(keysName, ok->objectName());
            checked = true;
        });
        dialog.exec();
        QVERIFY(checked);
    }

    // A file chosen as a signature that is refused is named with its true
    // reason, on the screen and in the log; the box stays empty.
    void signatureChooserSaysWhyAFileIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(qRgb(40, 120, 200));
        const QString notAPicture = QStringLiteral("不是本系统可以读取的图片");
        const QString costly = QStringLiteral("解码代价过高");
        QTest::newRow("text") << "notes.png" << QByteArray("not a picture at all") << notAPicture
                              << "not a picture the station reads";
        // The file is named .png but holds a GIF, so the content decides and not the name.
        QTest::newRow("GIF") << "pixel.png" << HostilePictures::gifPixel() << notAPicture
                             << "not a picture the station reads";
        // A picture of one pixel whose ten text chunks unpack to 79 MB: the cost lies beside the
        // pixels, where a limit on width and height does not see it.
        QTest::newRow("ten zTXt of 7.9 MB")
            << "texts.png"
            << HostilePictures::png(
                   1, 1, 8, 2, HostilePictures::textChunk("zTXt", QByteArray(7900000, 'a')).repeated(10))
            << costly << "too costly to decode";
        // Small in size, 64 x 64, but each of the thousand scans has to be worked through in turn.
        QTest::newRow("progressive JPEG of 1,000 scans")
            << "scans.jpg" << HostilePictures::progressiveJpeg(photo, 1000) << costly
            << "too costly to decode";
        // One pixel beyond the limit in width and exactly at it in height, which shows that one
        // side is enough for a refusal.
        QTest::newRow("PNG of 4097x4096")
            << "large.png" << HostilePictures::png(4097, 4096, 1, 0)
            << QStringLiteral("所选图片过大（超过4096×4096像素），请选择较小的图片。")
            << "larger than 4096x4096 pixels";
    }
    void signatureChooserSaysWhyAFileIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        const QString path = QDir(station->home.path()).filePath(name);
        QVERIFY(HostilePictures::writeBytes(path, bytes));
        Framed<NAddUserPage> add;
        add.dialog.show();
        // The file dialog is answered as a person does (the path typed, then
        // Return); the warning that follows is read and closed.
        QString warning;
        // The chooser and the warning both block in their own event loops, so a timer answers
        // them. Each tick looks at the topmost modal window and deals with whichever of the two it
        // is.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // This name hides the row's expected text inside the lambda; here it is the window.
            QWidget *shown = QApplication::activeModalWidget();
            if (auto *files = qobject_cast<QFileDialog *>(shown)) {
                if (auto *field = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                    field->setText(path);
                    QTest::keyClick(field, Qt::Key_Return);
                }
            } else if (auto *box = shown ? shown->findChild<NMessageBox *>() : nullptr) {
                for (QLabel *label : box->findChildren<QLabel *>())
                    warning += label->text();
                // The box breaks long lines; without the breaks the file's path is one piece again
                // and can be searched for.
                warning.remove(QLatin1Char('\n'));
                static_cast<QDialog *>(shown)->reject();
                answer.stop();
            }
        });
        answer.start(20);
        // Has to be announced before the message is written. Qt Test also fails the test if no
        // such warning appears, so this is the check of the log. The name is escaped because its
        // dot would match any character.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^chosen signature picture .*%1 not used: %2")
                                                    .arg(QRegularExpression::escape(name), logged)));
        add.click("btnFromPic");
        QTRY_VERIFY_WITH_TIMEOUT(!warning.isEmpty(), 30000);
        QVERIFY2(warning.contains(shown), qPrintable(warning));
        // The path is shown in the platform's own form, so the expected one is converted as well.
        QVERIFY2(warning.contains(QDir::toNativeSeparators(path)), qPrintable(warning));
        QVERIFY(!add.page->signatureBox()->isFilled());
    }

    void unreadablePictureFilesAreRefused()
    {
        const QString text = QDir(station->home.path()).filePath("notes.png");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
        f.close();
        QImage picture;
        // Text under the name of a picture is told apart from a picture that is too large, as the
        // pages give a different message for each.
        QCOMPARE(SignatureFile::readPicture(text, picture), SignatureFile::Read::NotAnImage);
        // The size comes from the header: nothing of 20,000 × 20,000 pixels is decoded.
        const QString huge = QDir(station->home.path()).filePath("huge.png");
        QVERIFY(QFile::copy(QFINDTESTDATA("data/huge.png"), huge));
        QCOMPARE(SignatureFile::readPicture(huge, picture), SignatureFile::Read::TooLarge);
        // Neither refusal may leave a picture in the caller's variable.
        QVERIFY(picture.isNull());
    }

    void lastLoginBuckets_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        const QDate d(2021, 6, 16);
        QTest::newRow("never") << "" << d << "未曾登录";
        // Only the dates count, not the hours: a login one second before midnight is already in
        // the next group. Seven days back still belong to the week, the eighth falls into the
        // month.
        QTest::newRow("today") << "2021-06-16 08:00:00" << d << "一天内";
        QTest::newRow("yesterday") << "2021-06-15 23:59:59" << d << "一周内";
        QTest::newRow("7 days") << "2021-06-09 10:00:00" << d << "一周内";
        QTest::newRow("8 days") << "2021-06-08 10:00:00" << d << "一个月内";
        // Months fit a count back from today. One month before 2 March is 2 February, so 31
        // January falls outside it, although it is just 30 days ago.
        QTest::newRow("31 Jan to 2 Mar") << "2021-01-31 10:00:00" << QDate(2021, 3, 2)
                                         << "三个月内";
        QTest::newRow("15 Dec to 10 Jan") << "2020-12-15 10:00:00" << QDate(2021, 1, 10)
                                          << "一个月内";
        // This row and the next both span 92 days but end differently. Three months before 31
        // December is 30 September, as there is no 31st, so that day is still inside; three months
        // before 1 December is 1 September, so 31 August is outside.
        QTest::newRow("30 Sep to 31 Dec") << "2021-09-30 10:00:00" << QDate(2021, 12, 31)
                                          << "三个月内";
        QTest::newRow("31 Aug to 1 Dec") << "2021-08-31 10:00:00" << QDate(2021, 12, 1)
                                         << "三个月前";
        // A date in the future gets the text for a week, and stored text that is not a date, in
        // the last row, the one for a day.
        QTest::newRow("future") << "2021-07-01 10:00:00" << d << "一周内";
        QTest::newRow("another year") << "2020-06-16 10:00:00" << d << "三个月前";
        QTest::newRow("not a date") << "16/06/2021" << d << "一天内";
    }
    void lastLoginBuckets()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QCOMPARE(lastLoginText(stored, today), text);
    }

    void accountRowsNeverReadPasswords()
    {
        QList<QStringList> rows;
        QVERIFY(UserAccounts::accountRows(rows));
        QCOMPARE(rows.size(), 2);
        // A row has three fields: login name, physician and last login. The size check on the
        // second row would catch a password added as a fourth.
        QCOMPARE(rows.at(0), QStringList({"doc", "Dr. Wang", "2021-06-01 08:00:00"}));
        QCOMPARE(rows.at(1).value(0), QStringLiteral("Bea"));
        QCOMPARE(rows.at(1).size(), 3);
    }

    void userRowShowsAccount()
    {
        // Saved before the row is filled, because setUserInfo() decides then whether the account
        // has a signature.
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        NItemUserInfo row;
        row.setUserInfo({"doc", "Dr. Wang", ""});
        QCOMPARE(row.loginName(), QStringLiteral("doc"));
        QCOMPARE(row.dispName(), QStringLiteral("Dr. Wang"));
        QCOMPARE(row.findChild<QLabel *>("labelLastLogin")->text(), QStringLiteral("未曾登录"));
        QCOMPARE(row.findChild<QLabel *>("labelHasESign")->property("Icon").toString(),
                 QStringLiteral("yes"));
        QCOMPARE(row.height(), 40);
        QVERIFY(row.findChild<QCheckBox *>("checkBox")->isHidden());
        // The row does not remove or reset anything itself; its buttons emit signals, and acting
        // on them is left to the list that holds it.
        QSignalSpy removed(&row, &NItemUserInfo::signal_itemRemove);
        QSignalSpy reset(&row, &NItemUserInfo::signal_itemModifyPassword);
        QTest::mouseClick(row.findChild<QPushButton *>("btnRemove"), Qt::LeftButton);
        QTest::mouseClick(row.findChild<QPushButton *>("btnEditPassword"), Qt::LeftButton);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 1);
        // The counterpart without a signature file: the property is empty, not "no".
        NItemUserInfo other;
        other.setUserInfo({"Bea", "Dr. Li", ""});
        QCOMPARE(other.findChild<QLabel *>("labelHasESign")->property("Icon").toString(),
                 QString());
    }

    // Once an account exists, only the administrator may add another from the
    // login window.
    void loginAddAccountNeedsAdministrator()
    {
        QDialog host;
        auto *login = new NLogin(&host);
        host.resize(480, 420);
        host.show();
        bool sawWrong = false;
        // These steps run while the click on btnAddUser below is blocked in the password prompt.
        // They are therefore handed over before that click.
        whenRunning([&] {
            auto *prompt = static_cast<NAdminPasswordPage *>(findPage("NAdminPasswordPage"));
            QVERIFY(prompt);
            prompt->passwordField()->setText("guess");
            QTest::mouseClick(prompt->findChild<QPushButton *>("btnConfirm"), Qt::LeftButton);
            // A wrong password must leave the prompt open, since the same prompt is used again for
            // the right one.
            sawWrong = prompt->findChild<QLabel *>("labelErrorText")->text() == "管理员密码错误";
            prompt->passwordField()->setText(UserAccounts::defaultAdminPassword);
            // Nested for the same reason: the second click on btnConfirm opens the page for the
            // new account and blocks, so the steps for that page must be waiting already.
            whenRunning([&] {
                auto *add = findPage("NAddUserPage");
                QVERIFY(add);
                add->findChild<QLineEdit *>("editUserName")->setText("nurse");
                add->findChild<QLineEdit *>("editDoctorName")->setText("Nurse Zhao");
                QTest::mouseClick(add->findChild<QPushButton *>("btnAdd"), Qt::LeftButton);
            });
            QTest::mouseClick(prompt->findChild<QPushButton *>("btnConfirm"), Qt::LeftButton);
        });
        QTest::mouseClick(login->findChild<QPushButton *>("btnAddUser"), Qt::LeftButton);
        // Also shows that the first set of steps ran at all.
        QVERIFY(sawWrong);
        QCOMPARE(UserAccounts::findAccount("nurse"), UserAccounts::Lookup::Found);
        auto *names = login->findChild<QComboBox *>("comboName");
        // The new account is added at the end of the login window's list, without a restart.
        QCOMPARE(names->itemText(names->count() - 1), QStringLiteral("nurse"));
    }

    // Each account page over the station's main window (a QDialog), opened
    // from a button clicked with the mouse: typed where the page puts the
    // keys, sent with Return.
    void returnSubmitsFramedPages_data()
    {
        // typed goes into whichever field has the focus, so a row also fails if the page puts the
        // keys elsewhere. A result of 1 means accepted; -1 means that the dialog was still open
        // after Return and was closed by the test.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loginAfter");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("result");
        QTest::newRow("switch user") << "NSwitchUserPage" << "pw1" << "doc" << "" << 1;
        QTest::newRow("switch user, wrong password")
            << "NSwitchUserPage" << "nope" << "doc" << "密码错误" << -1;
        QTest::newRow("add account") << "NAddUserPage" << "nurse" << "doc" << "" << 1;
        QTest::newRow("add account refused")
            << "NAddUserPage" << "doc" << "doc" << "用户名已存在" << -1;
        QTest::newRow("change password") << "NModifyPassword" << "pw1" << "doc" << "" << 1;
        QTest::newRow("change signature") << "NModifyESign" << "" << "doc" << "" << 1;
        QTest::newRow("design signature") << "NESignDesign" << "" << "doc" << "" << 1;
    }
    void returnSubmitsFramedPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, typed);
        QFETCH(QString, loginAfter);
        QFETCH(QString, error);
        QFETCH(int, result);
        AppGlobals::deviceCategory = 'A';
        // A value that no dialog returns here, so that it shows if the dialog was not run at all.
        int answer = -2;
        QString shownError;
        StandInMainDialog host;
        QVERIFY(host.showActive());
        host.openWithMouse([&] {
            // The button that was clicked holds the keys first; the page has to take them from it
            // when it opens.
            QVERIFY(host.opener->hasFocus());
            NDialog dialog;
            QWidget *content = nullptr;
            if (page == "NSwitchUserPage")
                content = new NSwitchUserPage;
            else if (page == "NAddUserPage")
                content = new NAddUserPage;
            else if (page == "NModifyPassword")
                content = new NModifyPassword("doc", &dialog);
            else if (page == "NModifyESign")
                content = new NModifyESign("doc", &dialog);
            else
                content = new NESignDesign(&dialog);
            dialog.setContent(content, QStringLiteral("title"));
            whenRunning([&] {
                // Closes a dialog that is still open however the steps end, so that exec()
                // returns; the rows for a refusal expect this -1.
                const auto end = qScopeGuard([&] {
                    if (dialog.isVisible())
                        dialog.done(-1);
                });
                QWidget *keys = QApplication::focusWidget();
                QVERIFY(keys && content->isAncestorOf(keys));
                QTest::keyClicks(keys, typed);
                // The other required fields are set by code, which leaves the focus where the page
                // put it for the Return that follows.
                if (page == "NAddUserPage") {
                    content->findChild<QLineEdit *>("editDoctorName")->setText("Nurse Zhao");
                } else if (page == "NModifyPassword") {
                    for (const char *field : {"editNewPW", "editPWConfirm"})
                        content->findChild<QLineEdit *>(field)->setText("pw2");
                }
                QTest::keyClick(keys, Qt::Key_Return);
                // The pages name their message differently, labelErr or labelErrorText; the common
                // beginning finds both. No message leaves shownError empty.
                for (QLabel *label : content->findChildren<QLabel *>())
                    if (label->objectName().startsWith("labelErr") && !label->text().isEmpty())
                        shownError = label->text();
            });
            answer = dialog.exec();
        });
        QCOMPARE(shownError, error);
        QCOMPARE(answer, result);
        QCOMPARE(AppGlobals::loginName, loginAfter);
    }

    void signatureButtonsHoldTheirTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("addPage");
        QTest::newRow("zh add") << "zh" << true;
        QTest::newRow("en add") << "en" << true;
        QTest::newRow("zh modify") << "zh" << false;
        QTest::newRow("en modify") << "en" << false;
    }
    void signatureButtonsHoldTheirTexts()
    {
        QFETCH(QString, language);
        QFETCH(bool, addPage);
        useStationLanguage(language);
        QScopedPointer<QWidget> page(addPage ? static_cast<QWidget *>(new NAddUserPage)
                                             : new NModifyESign(QStringLiteral("doc")));
        page->show();
        // The layout gives the buttons their final widths when the page is shown, so measuring has
        // to wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(page.data()));
        for (const char *name : {"btnFromPic", "btnDesign"}) {
            auto *button = page->findChild<QPushButton *>(name);
            // The text's width in the button's own font plus 12 pixels on each side. The English
            // texts differ in length from the Chinese ones, hence a row for each language.
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * 12;
            QVERIFY2(button->width() >= needed,
                     qPrintable(QStringLiteral("\"%1\": %2 < %3")
                                    .arg(button->text())
                                    .arg(button->width())
                                    .arg(needed)));
        }
        useStationLanguage(QStringLiteral("zh"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        QVERIFY(SignatureFile::save("doc", inkPicture()));
        // The dialogs are opened over this window, and the pictures are taken of the window as a
        // whole; the look is then checked on each dialog alone.
        StandInMainWindow main(QSize(1000, 700));
        main.show();
        {
            Framed<NAddUserPage> add;
            add.edit("editUserName")->setText("nurse");
            add.page->signatureBox()->setPicture(inkPicture());
            add.edit("editDoctorName")->setText("Dr. O'Brien");
            add.click("btnAdd");
            add.dialog.show();
            QVERIFY(!saveTestPicture(&main, "users-add-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&add.dialog), QString());
        }
        {
            Framed<NModifyPassword> page(QStringLiteral("doc"));
            // A wrong old password on purpose, so that the picture shows the message and the red
            // mark.
            page.edit("editOrgPW")->setText("x");
            page.click("btnModify");
            page.dialog.show();
            QVERIFY(!saveTestPicture(&main, "users-password-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&page.dialog), QString());
        }
        {
            Framed<NSwitchUserPage> page;
            page.dialog.show();
            QVERIFY(!saveTestPicture(&main, "users-switch-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&page.dialog), QString());
        }
        {
            Framed<NModifyESign> page(QStringLiteral("doc"));
            page.dialog.show();
            QVERIFY(!saveTestPicture(&main, "users-signature-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&page.dialog), QString());
        }
        QWidget list;
        list.setStyleSheet(QString());
        auto *layout = new QVBoxLayout(&list);
        layout->setSpacing(0);
        // One account with a signature and a login date and one without either, so the picture
        // holds both forms of a row.
        const QList<QStringList> rows = {{"doc", "Dr. Wang", "2021-06-01 08:00:00"},
                                         {"Bea", "Dr. Li", ""}};
        for (const QStringList &r : rows) {
            auto *row = new NItemUserInfo(&list);
            row->setUserInfo(r);
            layout->addWidget(row);
        }
        // Two rows of 40 pixels fit into the height of 100.
        list.resize(900, 100);
        list.show();
        QVERIFY(!saveTestPicture(&list, "users-list-" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&list), QString());
        useStationLanguage(QStringLiteral("zh"));
    }

private:
    // Null between tests; init() fills it and cleanup() empties it, so no test sees accounts or
    // files of another.
    QScopedPointer<TestStation> station;
};

QTEST_MAIN(TestAccountPages)
#include "tst_accountpages.moc"
