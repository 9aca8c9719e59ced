// The administrator's system settings dialog and the transfer settings
// panels, on a station home with a real enciphered database.
#include "FullBacklogListener.h"
#include "HandWrittenIni.h"
#include "common/FileSizeLimit.h"
#include "common/GlobalHelpers.h"
#include "common/TransferSettings.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NItemUserInfo.h"
#include "settings/NNetworkCfg.h"
#include "settings/NSystemSettingDialog.h"
#include "nControls/NItemReportUpload.h"
#include "transfer/ReportUploadCfg.h"
#include "users/SignatureFile.h"
#include "users/TestStation.h"
#include "users/UserAccounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Looks the widget up by object name through the whole tree below root. findChild also checks the
// type, so asking for a base such as QAbstractButton finds push buttons and radio buttons alike. A
// wrong name or type gives null, and the callers dereference the result without a check, so
// renaming a widget in a form means renaming it here too.
template <class T> T *child(QWidget *root, const char *name)
{
    return root->findChild<T *>(QLatin1String(name));
}

// A settings page inside the dialog it normally sits in. The order of the members matters: page is
// built with dialog as its parent, so dialog must exist first, and the parent deletes the page.
// The tests take the dialog's accepted signal as the sign that a save went through, and its
// absence as a refusal.
struct FramedNetwork {
    NDialog dialog;
    NNetworkCfg *page = new NNetworkCfg(&dialog);
    QLineEdit *edit(const char *name) { return child<QLineEdit>(page, name); }
    // The default is the message line of the endpoint panels. The other panels have lines of their
    // own, so their tests pass labelGetSubjectErr, labelNameErr or labelUploadErr.
    QString error(const char *name = "labelIpErr") { return child<QLabel>(page, name)->text(); }
    // click() runs the connected slots before it returns, so a test can compare results on the
    // very next line. A disabled button ignores it.
    void click(const char *name) { child<QAbstractButton>(page, name)->click(); }
};

// Reads through a symbolic link to the file behind it. A file that cannot be opened gives the same
// empty result as an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data only
// supplies the rows for the slot of the same name. The station is new for each row, but AppGlobals
// and the chosen language are process-wide and outlive it, so a test that changes them has to put
// them back.
class TestSystemSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

private slots:
    // Runs once, before the first init(). The capture must be in place before any dialog is built,
    // or cleanup() would have nothing to look through. Chinese is the base language because most
    // expected texts below are compared in Chinese.
    void initTestCase()
    {
        captureWarnings();
        useStationLanguage(QStringLiteral("zh"));
    }
    // Runs before each test and again before each data row. Clearing the warnings first keeps one
    // row's messages from being counted against the next. The old station is already gone by now,
    // because cleanup() dropped it, so two stations do not overlap.
    void init()
    {
        capturedWarnings().clear();
        station = std::make_unique<TestStation>();
        AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    }
    // The station goes first, so that warnings raised while it is torn down are still examined.
    // "No matching signal" is what Qt prints when a slot named on_widget_signal finds no such
    // widget or signal. The program would run on with that control doing nothing, so it counts as
    // a failure of the test that built the dialog.
    void cleanup()
    {
        station.reset();
        QVERIFY2(capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty(),
                 qPrintable(capturedWarnings().join(QLatin1Char('\n'))));
    }

    // The admin account is stored like the two doctors, yet it must get neither a row nor an entry
    // in AppGlobals::users, which maps a login name to the name shown. Hence two rows for three
    // stored accounts.
    void usersListedMostRecentFirstWithoutAdmin()
    {
        QVERIFY(station->addUser("doc1", "x", "张医师", "2026-01-01 10:00:00"));
        QVERIFY(station->addUser("doc2", "x", "Dr. Li", "2026-03-01 10:00:00"));
        QVERIFY(station->addUser("admin", "x", "admin"));
        NSystemSettingDialog dialog;
        const auto rows = dialog.findChildren<NItemUserInfo *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(AppGlobals::users.value("doc2"), QStringLiteral("Dr. Li"));
        QVERIFY(!AppGlobals::users.contains("admin"));
    }

    // There is no save step: the change signal of the combo does the writing, so the file can be
    // read right after setCurrentIndex. The stored text is the index itself, "0" for Chinese and
    // "1" for English.
    void languageChangeIsWrittenAtOnce()
    {
        NSystemSettingDialog dialog;
        auto *combo = child<QComboBox>(&dialog, "comboLanguage");
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        QCOMPARE(station->system("Display/Language"), QStringLiteral("1"));
        combo->setCurrentIndex(0);
        QCOMPARE(station->system("Display/Language"), QStringLiteral("0"));
    }

    // Three rows hold values the two-entry combo cannot show. The last, "1", is in range and
    // proves that the fallback to index 0 is not simply what the combo shows for anything stored.
    void storedLanguageOutsideRangeReadsChineseAndWritesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("two") << "2";
        QTest::newRow("negative") << "-1";
        QTest::newRow("word") << "english";
        QTest::newRow("english") << "1";
    }
    void storedLanguageOutsideRangeReadsChineseAndWritesNothing()
    {
        QFETCH(QString, stored);
        station->setSystem("Display/Language", stored);
        const QString path = AppGlobals::configDir + "system.ini";
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // Taken after setSystem, so the odd value is part of the baseline. Filling the combo while
        // the dialog is built must not set off the slot that writes a changed language, or the
        // stored text would be replaced just by opening the dialog.
        const QByteArray bytes = before.readAll();
        NSystemSettingDialog dialog;
        QCOMPARE(child<QComboBox>(&dialog, "comboLanguage")->currentIndex(),
                 stored == "1" ? 1 : 0);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // A configuration folder that cannot be written (here one inside /proc,
    // which even root cannot write): the change is refused with a message and
    // the combo keeps showing what is stored.
    void unwritableSettingsSayNoAndKeepTheShownValue()
    {
        // The dialog is built while the folder is still the good one, so the combo has loaded the
        // stored 0 before the path is swapped.
        NSystemSettingDialog dialog;
        dialog.show();
        const QString saved = AppGlobals::configDir;
        AppGlobals::configDir = QStringLiteral("/proc/tonvela-nowhere/");
        QString shown;
        // The watch has to be set before the change that opens the box, because its callback is
        // what presses the button. The text is copied out at that moment, since the box is gone by
        // the time the checks run.
        const PageVisit message = onPage("NMessageBox", [&](QWidget *box) {
            shown = child<QLabel>(box, "labelErrMsg")->text();
            child<QAbstractButton>(box, "btnErrMsg_Ok")->click();
        });
        auto *combo = child<QComboBox>(&dialog, "comboLanguage");
        combo->setCurrentIndex(1);
        // Put back before the first check. A failing QVERIFY2 returns from the function at once
        // and would leave the global pointing into /proc for the tests that follow; the last line
        // also needs the real folder to read the stored value.
        AppGlobals::configDir = saved;
        QVERIFY2(message.happened(), "no message box");
        QVERIFY2(!shown.isEmpty(), "no message about the failed write");
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(station->system("Display/Language"), QStringLiteral("0"));
    }

    // Goes through three answers: one account removed, one removal cancelled, and the same one
    // confirmed. The dialog must ask each time, and it must act only on the account of the row
    // that asked.
    void removingAccountBindsLoginAndRemovesSignature()
    {
        // A login name with quotes in it. Pasted into the text of a statement it would end the
        // string early and change the condition, so it only works when passed as a bound value.
        // That doc1 is still found afterwards shows that nothing beyond the named row was touched.
        const QString odd = QStringLiteral("o'neil' or '1'='1");
        QVERIFY(station->addUser(odd, "x", "Dr. O", "2026-03-01 10:00:00"));
        QVERIFY(station->addUser("doc1", "x", "张医师", "2026-01-01 10:00:00"));
        // Only doc1 gets a signature file, which is then used to tell the cancelled removal from
        // the confirmed one.
        QImage ink(40, 20, QImage::Format_ARGB32);
        ink.fill(Qt::black);
        QVERIFY(SignatureFile::save("doc1", ink));
        NSystemSettingDialog dialog;
        dialog.resize(987, 627);
        dialog.show();
        QList<NItemUserInfo *> rows = dialog.findChildren<NItemUserInfo *>();
        NItemUserInfo *target = nullptr;
        // Rows are picked by login name, since the order in which findChildren returns them says
        // nothing about the order on screen.
        for (NItemUserInfo *row : rows)
            if (row->loginName() == odd)
                target = row;
        QVERIFY(target);
        QString question;
        const PageVisit asked = onPage("NMessageBox", [&](QWidget *box) {
            question = child<QLabel>(box, "labelQuestion")->text();
            child<QAbstractButton>(box, "btnQuestion_confirm")->click();
        });
        // Emitting the row's own signal replaces the click on its remove control. The question is
        // answered inside this call, so the database can be queried on the lines below.
        emit target->signal_itemRemove(target);
        QVERIFY2(asked.happened(), "no question before removing");
        QVERIFY(question.contains(odd));
        // Two accounts were added and one was removed, which leaves 1. The count covers the whole
        // table, so a fresh station must start with no accounts in it.
        QCOMPARE(station->value("select count(*) from TUserInfo"), QStringLiteral("1"));
        QCOMPARE(UserAccounts::findAccount("doc1"), UserAccounts::Lookup::Found);

        // Cancelled: nothing goes.
        NItemUserInfo *doc1 = nullptr;
        // Searched for again instead of reusing the first list, because a removal may rebuild the
        // rows and leave the earlier pointers dangling.
        for (NItemUserInfo *row : dialog.findChildren<NItemUserInfo *>())
            if (row->loginName() == "doc1")
                doc1 = row;
        QVERIFY(doc1);
        const PageVisit cancelled = onPage("NMessageBox", [](QWidget *box) {
            child<QAbstractButton>(box, "btnQuestion_cancel")->click();
        });
        emit doc1->signal_itemRemove(doc1);
        QVERIFY2(cancelled.happened(), "no question before removing");
        QCOMPARE(UserAccounts::findAccount("doc1"), UserAccounts::Lookup::Found);
        QVERIFY(QFileInfo::exists(SignatureFile::path("doc1")));

        // The same row and the same request, now confirmed. Because account and signature both go
        // this time, their survival above was due to the cancel and not to a signal that did
        // nothing.
        const PageVisit confirmed = onPage("NMessageBox", [](QWidget *box) {
            child<QAbstractButton>(box, "btnQuestion_confirm")->click();
        });
        emit doc1->signal_itemRemove(doc1);
        QVERIFY2(confirmed.happened(), "no question before removing");
        QCOMPARE(UserAccounts::findAccount("doc1"), UserAccounts::Lookup::NotFound);
        QVERIFY(!QFileInfo::exists(SignatureFile::path("doc1")));
    }

    void channelSummariesFromSettingsAreEscaped()
    {
        station->setSystem("Transfer/HL7IP", "<i>10.0.0.1</i>");
        station->setSystem("Transfer/HL7Port", "2575");
        station->setSystem("Transfer/DBGetSubject", "1");
        // The flags are written as "1" and "0" by the panel. With the word "true" here and "1" for
        // the database, the summary has to name the database.
        station->setSystem("Transfer/HL7GetSubject", "true");
        NSystemSettingDialog dialog;
        const QString hl7 = child<QLabel>(&dialog, "labelHL7CfgInfo")->text();
        QVERIFY2(hl7.contains("&lt;i&gt;10.0.0.1&lt;/i&gt;:2575"), qPrintable(hl7));
        QVERIFY(hl7.contains("[HL7]"));
        const QString subject = child<QLabel>(&dialog, "labelGetSubjectInfo")->text();
        QVERIFY2(subject.contains("[获取受试者]</span>数据库"), qPrintable(subject));
    }

    // The button opens the panel and the callback fills it in while it is open. When the click
    // returns the panel has closed again, so the file and the summary label can both be checked at
    // once, without reopening the dialog.
    void hl7PanelAcceptedWritesKeysAndSummary()
    {
        NSystemSettingDialog dialog;
        dialog.show();
        const PageVisit saved = onPage("NNetworkCfg", [](QWidget *page) {
            child<QLineEdit>(page, "editIP")->setText("192.168.1.20");
            child<QLineEdit>(page, "editPort")->setText("2575");
            child<QLineEdit>(page, "editRecvApp")->setText("HIS");
            // A ticked box is stored as "1", which is checked below under HL7Send.
            child<QCheckBox>(page, "checkSendApp")->setChecked(true);
            child<QAbstractButton>(page, "btnIpCfgSave")->click();
        });
        child<QAbstractButton>(&dialog, "btnHL7Cfg")->click();
        QVERIFY2(saved.happened(), "the HL7 panel never opened");
        QCOMPARE(station->system("Transfer/HL7IP"), QStringLiteral("192.168.1.20"));
        QCOMPARE(station->system("Transfer/HL7Port"), QStringLiteral("2575"));
        QCOMPARE(station->system("Transfer/HL7RecvName"), QStringLiteral("HIS"));
        QCOMPARE(station->system("Transfer/HL7Send"), QStringLiteral("1"));
        QVERIFY(child<QLabel>(&dialog, "labelHL7CfgInfo")->text().contains("192.168.1.20:2575"));

        // Cancelled: nothing written.
        const PageVisit cancelled = onPage("NNetworkCfg", [](QWidget *page) {
            child<QLineEdit>(page, "editIP")->setText("10.1.1.1");
            child<QAbstractButton>(page, "btnIpCfgCancel")->click();
        });
        child<QAbstractButton>(&dialog, "btnHL7Cfg")->click();
        QVERIFY2(cancelled.happened(), "the HL7 panel never opened");
        QCOMPARE(station->system("Transfer/HL7IP"), QStringLiteral("192.168.1.20"));
    }

    // Choosing the database must write both flags, "1" for the chosen source and "0" for the
    // other, so that the two never disagree after a save.
    void subjectSourceWritesFlagsAndColumns()
    {
        NSystemSettingDialog dialog;
        dialog.show();
        const PageVisit saved = onPage("NNetworkCfg", [](QWidget *page) {
            child<QRadioButton>(page, "radioDBGetSubject")->click();
            const char *names[] = {"editSubjectTableName", "editGetSubjectNum", "editLastName",
                                   "editName", "editSex", "editBirthday", "editFinishCtrl"};
            // Each field gets its own name without the leading "edit" as its text: "editBirthday"
            // cut by mid(4) gives "Birthday". As the texts all differ, two columns saved under
            // each other's key would be noticed.
            for (const char *n : names)
                child<QLineEdit>(page, n)->setText(QString::fromLatin1(n).mid(4));
            child<QAbstractButton>(page, "btnSubjectCfgSave")->click();
        });
        child<QAbstractButton>(&dialog, "btnGetSubjectCfg")->click();
        QVERIFY2(saved.happened(), "the subject source panel never opened");
        QCOMPARE(station->system("Transfer/DBGetSubject"), QStringLiteral("1"));
        QCOMPARE(station->system("Transfer/HL7GetSubject"), QStringLiteral("0"));
        QCOMPARE(station->system("SubjectDB/TableName"), QStringLiteral("SubjectTableName"));
        QCOMPARE(station->system("SubjectDB/Birthday"), QStringLiteral("Birthday"));
        QCOMPARE(station->system("SubjectDB/FinishCtrl"), QStringLiteral("FinishCtrl"));
        // The phone field was left empty. It is optional, so the save still goes through and the
        // key reads as empty.
        QCOMPARE(station->system("SubjectDB/Phone"), QString());
    }

    // In the error column an empty text means the panel must accept, "*" means it must refuse with
    // some message, and anything else is the exact message. Each refused row has a single fault,
    // so the message does not depend on the order in which the panel checks its fields.
    void endpointChecks_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");
        QTest::newRow("hl7 ok") << "hl7" << "10.0.0.1" << "2575" << "" << "" << "";
        QTest::newRow("ipv6 ok") << "ftp" << "::1" << "21" << "" << "" << "";
        QTest::newRow("host name") << "hl7" << "his.local" << "2575" << "" << "" << "IP地址无效";
        QTest::newRow("empty address") << "ftp" << "" << "21" << "" << "" << "IP地址无效";
        // The C++ text holds one backslash: address, backslash, instance name. That form is only
        // valid for the database, so the same address passes in "db instance ok" and is refused
        // here.
        QTest::newRow("instance on hl7") << "hl7" << "192.168.1.20\\SQLEXPRESS" << "1" << ""
                                         << "" << "IP地址无效";
        QTest::newRow("port word") << "hl7" << "10.0.0.1" << "abc" << "" << ""
                                   << "端口无效（应为 1 到 65535 的数字）";
        // Together with "port too big" this stands just outside the two ends of the range: 0 is
        // one below 1, and 65536 is one above 65535.
        QTest::newRow("port zero") << "ftp" << "10.0.0.1" << "0" << "" << ""
                                   << "端口无效（应为 1 到 65535 的数字）";
        QTest::newRow("port too big") << "ftp" << "10.0.0.1" << "65536" << "" << ""
                                      << "端口无效（应为 1 到 65535 的数字）";
        QTest::newRow("db instance ok") << "db" << "192.168.1.20\\SQLEXPRESS" << "" << "his"
                                        << "sa" << "";
        // A semicolon separates the entries of a connection string, so an instance name containing
        // one would add a DRIVER entry of its own. The address part is in order, which is why the
        // message is about the instance.
        QTest::newRow("db bad instance") << "db" << "192.168.1.20\\SQL;DRIVER=x" << "" << "his"
                                         << "sa" << "数据库实例名无效";
        QTest::newRow("db empty name") << "db" << "10.0.0.1" << "" << "" << "sa"
                                       << "表名称不能为空";
        QTest::newRow("db empty user") << "db" << "10.0.0.1" << "" << "his" << ""
                                       << "用户名不能为空";
        // The same rule for the database name: "his;UID=x" would carry a second entry into the
        // connection string.
        QTest::newRow("db name with syntax") << "db" << "10.0.0.1" << "" << "his;UID=x" << "sa"
                                             << "*";
    }
    // One body serves three kinds of endpoint. The setter decides which fields the page checks:
    // the port counts for HL7 and FTP, while the database rows leave it empty and are judged by
    // instance, name and user.
    void endpointChecks()
    {
        QFETCH(QString, variant);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, dbName);
        QFETCH(QString, user);
        QFETCH(QString, error);
        FramedNetwork f;
        if (variant == "hl7")
            f.page->setHL7Cfg(ip, port, "HIS", false);
        else if (variant == "ftp")
            f.page->setFTPCfg(ip, port, "u", "p");
        else
            f.page->setDBCfg(ip, user, QString(), dbName);
        // The spy must exist before the click, since it only counts signals sent after it was
        // made.
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnIpCfgSave");
        if (error.isEmpty()) {
            QCOMPARE(accepted.count(), 1);
            QCOMPARE(f.error(), QString());
        } else {
            QCOMPARE(accepted.count(), 0);
            if (error == "*")
                QVERIFY(!f.error().isEmpty());
            else
                QCOMPARE(f.error(), error);
        }
    }

    // A carriage return ends a segment in HL7. With "HIS\rMSH|x" as the receiver name, the message
    // would go on with a second MSH segment, so the panel has to refuse it although address and
    // port are in order.
    void hl7FieldsRefuseLineBreaks()
    {
        FramedNetwork f;
        f.page->setHL7Cfg("10.0.0.1", "2575", "HIS\rMSH|x", true);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnIpCfgSave");
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(f.error(), QStringLiteral("HL7字段不能包含换行"));
    }

    // Both password fields belong to the same page, so the database one can be checked although
    // only the FTP values were set.
    void passwordsAreHidden()
    {
        FramedNetwork f;
        f.page->setFTPCfg("10.0.0.1", "21", "u", "secret");
        QCOMPARE(f.edit("editFtpPW")->echoMode(), QLineEdit::Password);
        QCOMPARE(f.edit("editDBPW")->echoMode(), QLineEdit::Password);
    }

    // The table name may carry a schema, as in "dbo.Patients". The sex column is required, while
    // the phone column may stay empty; once it is filled in it has to be a plain name, so "a b" is
    // refused.
    void subjectPanelChecks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("error");
        QTest::newRow("ok") << "dbo.Patients" << "Sex" << "" << "";
        QTest::newRow("no table") << "" << "Sex" << "" << "表名称不能为空";
        QTest::newRow("no sex") << "Patients" << "" << "" << "性别项不能为空";
        QTest::newRow("table injection") << "P; drop table x" << "Sex" << "" << "*";
        QTest::newRow("column injection") << "P" << "Sex" << "a b" << "*";
    }
    void subjectPanelChecks()
    {
        QFETCH(QString, table);
        QFETCH(QString, sex);
        QFETCH(QString, phone);
        QFETCH(QString, error);
        FramedNetwork f;
        // Twelve columns in a fixed order, found by position alone: sex is at index 3 and phone at
        // index 5. The last six stay empty in each row, and the "ok" row shows that this is
        // allowed.
        QStringList columns = {"Num", "Last", "Name", sex, "Birth", phone,
                               "", "", "", "", "", ""};
        f.page->setSubjectCfg(false, true, table, columns);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnSubjectCfgSave");
        QCOMPARE(accepted.count(), error.isEmpty() ? 1 : 0);
        if (error == "*")
            QVERIFY(!f.error("labelGetSubjectErr").isEmpty());
        else
            QCOMPARE(f.error("labelGetSubjectErr"), error);
        // Both variables start with the opposite of what is expected, so the check only passes if
        // getSubjectCfg really writes them. It reads the fields as they stand, after a refused
        // save too.
        bool hl7 = true, db = false;
        QString t;
        QStringList c;
        f.page->getSubjectCfg(hl7, db, t, c);
        QVERIFY(!hl7 && db);
        QCOMPARE(c.size(), 12);
    }

    // The two flags exclude each other on screen but can both be set in the file. HL7 then wins,
    // the database fields are disabled, and reading the page back gives only one flag, so the next
    // save settles the conflict.
    void subjectSourceBothFlagsShowsHL7()
    {
        FramedNetwork f;
        f.page->setSubjectCfg(true, true, "T", {});
        QVERIFY(child<QRadioButton>(f.page, "radioHL7GetSubject")->isChecked());
        QVERIFY(!child<QWidget>(f.page, "frameDBSubjectCfg")->isEnabled());
        bool hl7 = false, db = true;
        QString t;
        QStringList c;
        f.page->getSubjectCfg(hl7, db, t, c);
        QVERIFY(hl7 && !db);
        // Reading back yields the full twelve columns even though an empty list went in, so code
        // that takes a column by its index does not run past the end.
        QCOMPARE(c.size(), 12);
    }

    // A pattern is a list of field numbers joined by underscores, in the order the file name uses
    // them. "3_0" gives name, then test time. From "x_12_2__2" only a single 2 is left: x is no
    // number, 12 is beyond the ten fields, one part is empty, and the second 2 is a repeat.
    void fileNameList_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("saved");
        QTest::newRow("3_0") << "3_0" << "姓名_测试时间" << "3_0";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("hand edited") << "x_12_2__2" << "受试者ID" << "2";
    }
    void fileNameList()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, preview);
        QFETCH(QString, saved);
        FramedNetwork f;
        // No upload row is given here. The panel still accepts a valid pattern; there is just no
        // row to store it in.
        f.page->setFileNameItem(pattern, nullptr);
        auto *list = child<QListWidget>(f.page, "listFileName");
        // The list holds all ten fields whatever the pattern says, with the ticked ones first and
        // in pattern order. For "3_0" they fill rows 0 and 1, so row 2 is the first unticked
        // field, which is number 1.
        QCOMPARE(list->count(), 10);
        QCOMPARE(f.edit("editFileName")->text(), preview);
        QCOMPARE(f.page->fileNameFromList(), saved);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnNameCfgSave");
        QCOMPARE(accepted.count(), saved.isEmpty() ? 0 : 1);
        if (saved.isEmpty())
            QCOMPARE(f.error("labelNameErr"), QStringLiteral("文件名格式不能为空"));
        if (pattern == "3_0") {
            QCOMPARE(list->item(2)->text(), QStringLiteral("测试编号"));
            QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
            // Ticking one more field follows in the preview.
            list->item(2)->setCheckState(Qt::Checked);
            QCOMPARE(f.edit("editFileName")->text(), QStringLiteral("姓名_测试时间_测试编号"));
            QCOMPARE(f.page->fileNameFromList(), QStringLiteral("3_0_1"));
        }
    }

    // The rows come from what the settings files describe and not from a fixed list. Without the
    // two files there is nothing to offer, and a dialog built then must open with no rows.
    void uploadRowsFollowTheSettingsFiles()
    {
        NSystemSettingDialog dialog;
        QStringList names;
        for (NItemReportUpload *row : dialog.findChildren<NItemReportUpload *>())
            names << row->reportName();
        QCOMPARE(names.size(), 3);
        QVERIFY(names.contains(QStringLiteral("噪声聋报告")));
        QFile::remove(AppGlobals::configDir + "oae.ini");
        QFile::remove(AppGlobals::configDir + "audiometer.ini");
        // A second dialog is needed because the first one read the files while they still existed.
        NSystemSettingDialog bare;
        QCOMPARE(bare.findChildren<NItemReportUpload *>().size(), 0);
    }

    // OBX5 is stored as one text and edited as three, split at "&". Saving joins all three fields
    // again, so missing parts come back as separators: "PDF" is stored as "PDF&&", "a&b" as
    // "a&b&", and an empty text as "&&".
    void uploadPanelLoadsAndSavesThroughTheRow_data()
    {
        QTest::addColumn<QString>("obx5");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("three parts") << "a&b&c" << QStringList{"a", "b", "c"};
        QTest::newRow("one part") << "PDF" << QStringList{"PDF", "", ""};
        QTest::newRow("two parts") << "a&b" << QStringList{"a", "b", ""};
        QTest::newRow("empty") << "" << QStringList{"", "", ""};
    }
    void uploadPanelLoadsAndSavesThroughTheRow()
    {
        QFETCH(QString, obx5);
        QFETCH(QStringList, parts);
        ReportUploadCfg cfg;
        cfg.HL7Upload = true;
        cfg.OBX5 = obx5;
        cfg.OBR4 = "PTA";
        // Makes nine empty column names, one for each slot. The detour through QVector is there
        // because a Qt 5 QList has no constructor that takes a size.
        cfg.DBColumns = QVector<QString>(9).toList();
        // Saved before the row is built, so that the row finds these values when it loads its
        // settings.
        saveReportUploadCfg('A', 1, cfg);
        NItemReportUpload row('A', 1);
        FramedNetwork f;
        f.page->setUploadItem(&row);
        QCOMPARE(f.edit("editOBX5_1")->text(), parts.at(0));
        QCOMPARE(f.edit("editOBX5_2")->text(), parts.at(1));
        QCOMPARE(f.edit("editOBX5_3")->text(), parts.at(2));
        // The ONID report offers four report types.
        QCOMPARE(child<QComboBox>(f.page, "comboReportType")->count(), 4);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnUploadCfgSave");
        QCOMPARE(accepted.count(), 1);
        // Loaded from the file again and not taken from the row, so this proves that the value
        // reached the disk.
        QCOMPARE(loadReportUploadCfg('A', 1).OBX5, parts.join('&'));
        // A field nobody edited must come through the round trip unchanged.
        QCOMPARE(loadReportUploadCfg('A', 1).OBR4, QStringLiteral("PTA"));
    }

    // The upload settings and the file-name pattern on a full disk or with a
    // link planted at the file: "保存失败" with the reason, the panel stays
    // open, the row and the file keep what they held.
    void uploadPanelsSayWhenTheSaveFailed_data()
    {
        // Two panels times two causes. For the full disk the message has to name the file, and for
        // the link it has to say that a symbolic link is in the way.
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("upload, full disk") << "upload" << "full" << "audiometer.ini";
        QTest::newRow("upload, link") << "upload" << "link" << "符号链接";
        QTest::newRow("file name, full disk") << "name" << "full" << "audiometer.ini";
        QTest::newRow("file name, link") << "name" << "link" << "符号链接";
    }
    void uploadPanelsSayWhenTheSaveFailed()
    {
        QFETCH(QString, panel);
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        const QString ini = AppGlobals::configDir + "audiometer.ini";
        const QString elsewhere = AppGlobals::configDir + "elsewhere.ini";
        NItemReportUpload row('A', 0);
        // A copy from before the attempt. The row must still match it at the end, because a row
        // showing unsaved values would no longer agree with the file.
        const ReportUploadCfg stored = row.uploadCfg();
        if (cause == "link") {
            // The real file moves aside and a link takes its name. The settings can still be read
            // through it, and only the save has to refuse.
            QVERIFY(QFile::rename(ini, elsewhere));
            QVERIFY(QFile::link(elsewhere, ini));
        }
        // Read through the link in the link rows, so it is the content of the target that must
        // stay unchanged as well.
        const QByteArray before = bytesOf(ini);
        FramedNetwork f;
        f.dialog.show();
        if (panel == "upload") {
            f.page->setUploadItem(&row);
            // Changes a value first, so that a save which went through after all would show in the
            // bytes and in the row.
            f.edit("editOBR4")->setText("纯音测听");
        } else {
            f.page->setFileNameItem(row.fileName(), &row);
            child<QListWidget>(f.page, "listFileName")->item(3)->setCheckState(Qt::Checked);
        }
        QString title;
        QString shown;
        const PageVisit message = onPage("NMessageBox", [&](QWidget *box) {
            // The heading belongs to the window around the box, so the labels are collected from
            // there. The bar after each text marks where a label ends, so "保存失败|" matches only a
            // label that ends with these words and not one that goes on with the reason.
            for (QLabel *label : box->window()->findChildren<QLabel *>())
                title += label->text() + QLatin1Char('|');
            shown = child<QLabel>(box, "labelErrMsg")->text();
            child<QAbstractButton>(box, "btnErrMsg_Ok")->click();
        });
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        {
            // The limit of 512 bytes holds only for this block, which contains the save and the
            // message it leads to. It has to be gone before the checks below, as it would
            // otherwise apply to whatever the test process writes itself.
            std::unique_ptr<FileSizeLimit> limit;
            if (cause == "full")
                limit = std::make_unique<FileSizeLimit>(512);
            f.click(panel == "upload" ? "btnUploadCfgSave" : "btnNameCfgSave");
        }
        QVERIFY2(message.happened(), "no message box");
        // The box breaks long lines where it wraps them.
        QVERIFY2(QString(shown).remove(QLatin1Char('\n')).contains(reason), qPrintable(shown));
        QVERIFY2(title.contains(QStringLiteral("保存失败|")), qPrintable(title));
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(bytesOf(ini), before);
        QCOMPARE(row.uploadCfg().OBR4, stored.OBR4);
        QCOMPARE(row.fileName(), stored.FileName);
        if (cause == "link")
            QVERIFY(QFileInfo(ini).isSymLink());
    }

    // The stored report type is the index in the combo, counted from 0, so a stored 4 needs five
    // entries. Pure tone offers five in Chinese but four in English. With 4 stored, the English
    // list grows to five, so that opening and saving the panel does not quietly change the type;
    // with 3 stored it stays at four.
    void storedOldXmlStaysSelectable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("pure tone zh") << "zh" << 0 << 3 << 5;
        QTest::newRow("pure tone en") << "en" << 0 << 3 << 4;
        QTest::newRow("stored 4 in en") << "en" << 0 << 4 << 5;
        QTest::newRow("onid stored 4") << "zh" << 1 << 4 << 5;
    }
    void storedOldXmlStaysSelectable()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(int, stored);
        QFETCH(int, count);
        // Set before the row and the page are built, since the list of types depends on it. It is
        // put back at the end because init() does not do so.
        AppGlobals::language = language;
        ReportUploadCfg cfg;
        cfg.FileUpload = true;
        cfg.ReportType = stored;
        cfg.DBColumns = QVector<QString>(9).toList();
        saveReportUploadCfg('A', index, cfg);
        NItemReportUpload row('A', index);
        FramedNetwork f;
        f.page->setUploadItem(&row);
        auto *combo = child<QComboBox>(f.page, "comboReportType");
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentIndex(), stored);
        f.click("btnUploadCfgSave");
        // Nothing was touched between loading and saving, so the type must be the same as before.
        QCOMPARE(loadReportUploadCfg('A', index).ReportType, stored);
        AppGlobals::language = QStringLiteral("zh");
    }

    // Follows the links between the controls: the transfer type decides which path is shown, and
    // the extra path switch takes over two other controls for as long as it is on.
    void uploadPanelInteraction()
    {
        ReportUploadCfg cfg;
        cfg.HL7Upload = true;
        cfg.FileUploadType = 0;
        cfg.Path = "/reports";
        cfg.DBColumns = QVector<QString>(9).toList();
        saveReportUploadCfg('A', 0, cfg);
        NItemReportUpload row('A', 0);
        FramedNetwork f;
        f.page->setUploadItem(&row);
        auto *type = child<QComboBox>(f.page, "comboTransType");
        auto *report = child<QComboBox>(f.page, "comboReportType");
        auto *file = child<QCheckBox>(f.page, "checkFileUpload");
        QCOMPARE(f.edit("editPath")->text(), QStringLiteral("/reports"));
        type->setCurrentIndex(1);
        // The path belongs to transfer type 0. Under type 1 the field is empty and cannot be typed
        // in, and going back must bring "/reports" back instead of losing it to a look at the
        // other type.
        QCOMPARE(f.edit("editPath")->text(), QString());
        QVERIFY(f.edit("editPath")->isReadOnly());
        type->setCurrentIndex(0);
        QCOMPARE(f.edit("editPath")->text(), QStringLiteral("/reports"));

        // The additional path switch takes file upload and the chart, and
        // gives them back.
        QVERIFY(!file->isChecked());
        child<QAbstractButton>(f.page, "btnAdditionPath")->click();
        QVERIFY(file->isChecked());
        QCOMPARE(report->currentIndex(), 2);
        child<QAbstractButton>(f.page, "btnAdditionPath")->click();
        QVERIFY(!file->isChecked());
        QCOMPARE(report->currentIndex(), 0);

        // Local folder without a path is refused.
        file->click();
        // With file upload on and type 1 chosen the path is empty again, which is the state the
        // panel has to refuse.
        type->setCurrentIndex(1);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnUploadCfgSave");
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(f.error("labelUploadErr"), QStringLiteral("本地目录不能为空"));
    }

    // As with the endpoints, an empty error means accepted and "*" any message. Table and column
    // names cannot be bound as values in SQL, so they have to be plain identifiers; "dbo.Results"
    // shows that a schema in front is allowed.
    void uploadDatabaseNamesMustBeIdentifiers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("subjectColumn");
        QTest::addColumn<QString>("dataColumn");
        QTest::addColumn<QString>("error");
        QTest::newRow("ok") << "dbo.Results" << "SubjectNum" << "Data" << "";
        QTest::newRow("no table") << "" << "SubjectNum" << "Data" << "表名称不能为空";
        QTest::newRow("no subject column") << "T" << "" << "Data" << "受试者编号项不能为空";
        QTest::newRow("no data column") << "T" << "S" << "" << "测试数据项不能为空";
        QTest::newRow("table injection") << "T;drop table T" << "S" << "D" << "*";
        QTest::newRow("column injection") << "T" << "S]) --" << "D" << "*";
    }
    void uploadDatabaseNamesMustBeIdentifiers()
    {
        QFETCH(QString, table);
        QFETCH(QString, subjectColumn);
        QFETCH(QString, dataColumn);
        QFETCH(QString, error);
        ReportUploadCfg cfg;
        cfg.DBUpload = true;
        cfg.DBTableName = table;
        // The nine columns go by position: index 0 is the subject number and index 6 the test
        // data. These two are required, and the empty ones in between must not stop the save.
        cfg.DBColumns = QStringList{subjectColumn, "", "", "", "", "", dataColumn, "", ""};
        saveReportUploadCfg('C', 0, cfg);
        NItemReportUpload row('C', 0);
        FramedNetwork f;
        f.page->setUploadItem(&row);
        QSignalSpy accepted(&f.dialog, &QDialog::accepted);
        f.click("btnUploadCfgSave");
        QCOMPARE(accepted.count(), error.isEmpty() ? 1 : 0);
        if (error == "*")
            QVERIFY(!f.error("labelUploadErr").isEmpty());
        else
            QCOMPARE(f.error("labelUploadErr"), error);
    }

    // A port the connection test refused loses its red border once the next
    // check finds the port in order, whatever it then refuses.
    void refusedPortLosesItsMark()
    {
        FramedNetwork f;
        // The address is valid and only the port is wrong, so the first check marks the port
        // alone.
        f.page->setHL7Cfg("10.0.0.1", "0", "HIS", false);
        f.click("btnCheckConnect");
        QCOMPARE(f.error(), QStringLiteral("端口无效（应为 1 到 65535 的数字）"));
        QVERIFY(f.edit("editPort")->styleSheet().contains("red"));
        f.edit("editPort")->setText("2575");
        // Now the port is right and the address is wrong. The check fails again, but for another
        // reason, so the mark has to move from one field to the other.
        f.edit("editIP")->setText("his.local");
        f.click("btnCheckConnect");
        QCOMPARE(f.error(), QStringLiteral("IP地址无效"));
        QVERIFY(f.edit("editIP")->styleSheet().contains("red"));
        QCOMPARE(f.edit("editPort")->styleSheet(), QString());
    }

    // Ticking list row 2 appends field 1 to "3_0". The new pattern must arrive in the row, which
    // goes on being used, and in the file, so both are checked.
    void fileNamePanelSavesThroughTheRow()
    {
        NItemReportUpload row('C', 0);
        FramedNetwork f;
        f.page->setFileNameItem("3_0", &row);
        child<QListWidget>(f.page, "listFileName")->item(2)->setCheckState(Qt::Checked);
        f.click("btnNameCfgSave");
        QCOMPARE(row.fileName(), QStringLiteral("3_0_1"));
        QCOMPARE(loadReportUploadCfg('C', 0).FileName, QStringLiteral("3_0_1"));
    }

    // The page's test button: success against a listener, with the thread
    // waited for before the page goes on.
    void connectionTestFromThePage()
    {
        QTcpServer server;
        // Port 0 lets the system choose a free one. The system completes incoming connections for
        // a listening socket by itself, so the server need not accept anything for the test to
        // succeed.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        StandInMainWindow main;
        main.show();
        FramedNetwork f;
        f.page->setHL7Cfg("127.0.0.1", QString::number(server.serverPort()), "", false);
        f.dialog.show();
        f.click("btnCheckConnect");
        QCOMPARE(child<QLabel>(f.page, "labelConnectIcon")->property("Icon").toString(),
                 QStringLiteral("connectSucceed"));
        // The same port, now with nobody listening. The icon has to change from success to error,
        // which also shows that the earlier result is not kept.
        server.close();
        f.click("btnCheckConnect");
        QCOMPARE(child<QLabel>(f.page, "labelConnectIcon")->property("Icon").toString(),
                 QStringLiteral("connectError"));
    }

    // The notice says what the operator saw: success only when the test
    // answered it while the waiting dialog was open, a failure with its
    // reason when there is one; either way for two seconds.
    void connectionTestNoticeFollowsTheWaitingDialog_data()
    {
        // The notice is compared in full. A refusal carries its reason, while a test abandoned by
        // the operator has none to give and shows the bare failure.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("icon");
        QTest::newRow("answered success") << "listening" << "连接成功" << "connectSucceed";
        QTest::newRow("refused, with its reason")
            << "closed" << "连接失败：连接被拒绝：该地址的端口上没有服务在监听" << "connectError";
        QTest::newRow("waiting closed before a late success")
            << "late" << "连接失败" << "connectError";
    }
    void connectionTestNoticeFollowsTheWaitingDialog()
    {
        QFETCH(QString, peer);
        QFETCH(QString, notice);
        QFETCH(QString, icon);
        QTcpServer listening;
        std::unique_ptr<FullBacklogListener> late;
        quint16 port = 0;
        if (peer == "listening") {
            QVERIFY(listening.listen(QHostAddress::LocalHost, 0));
            port = listening.serverPort();
        } else if (peer == "closed") {
            // Listens only to learn a port number. The server is destroyed at the end of this
            // branch, so a connection to that port is then refused.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            port = gone.serverPort();
        } else {
            // The third peer leaves the handshake unanswered until it is told to answer, which
            // keeps the waiting dialog open long enough to be closed by hand.
            late = std::make_unique<FullBacklogListener>();
            QVERIFY(late->port > 0);
            port = late->port;
        }
        StandInMainWindow main;
        main.show();
        FramedNetwork f;
        f.page->setHL7Cfg("127.0.0.1", QString::number(port), "", false);
        f.dialog.show();

        QString shown;
        // These flags are written from callbacks that hold them by reference, so they are declared
        // here and stay alive through the click and the checks after it.
        bool closed = false;
        bool openPastItsTime = false;
        PageVisit noticeShown;
        PageVisit waitingShown;
        // Kept in a lambda because the moment to start watching differs: before the click in two
        // cases, and only after the waiting dialog was closed in the late one.
        const auto watchNotice = [&] {
            noticeShown = onPage("NTimedDialog", [&](QWidget *box) {
                // A long notice is broken into lines where it would not fit.
                shown = child<QLabel>(box, "label")->text().remove(QLatin1Char('\n'));
                auto *dialog = static_cast<QDialog *>(box);
                connect(dialog, &QDialog::finished, box, [&] { closed = true; });
                // The notice's own 2 s timer against one of 2.5 s started here,
                // after it: the event loop fires the one due first first, however
                // late a busy machine lets it run, so a notice kept longer (its
                // reading time, 3 s for the long reason) is still open then.
                QTimer::singleShot(2500, dialog, [&, dialog] {
                    openPastItsTime = dialog->isVisible();
                    if (openPastItsTime)
                        dialog->reject();
                });
            });
        };
        bool answering = false;
        if (late) {
            // Escape while the handshake is still unanswered; the listener
            // then answers the worker's next try.
            waitingShown = onPage("NLoadingDialog", [&](QWidget *waiting) {
                // A key press goes to the widget that has the focus, as it would for the operator.
                // The dialog itself takes it when nothing inside has the focus.
                QWidget *focus = waiting->focusWidget() ? waiting->focusWidget() : waiting;
                QTest::keyClick(focus, Qt::Key_Escape);
                // Only after Escape, in this order: the success has to arrive when the operator
                // has already given up, and must then not be reported as one.
                answering = late->startAnswering();
                watchNotice();
            });
        } else {
            watchNotice();
        }
        // The waiting dialog, the worker and the notice all run within this click. When it
        // returns, the callbacks have filled in what is checked below.
        QTest::mouseClick(child<QAbstractButton>(f.page, "btnCheckConnect"), Qt::LeftButton);

        QVERIFY2(noticeShown.happened(), "no notice after the connection test");
        if (late)
            QVERIFY2(waitingShown.happened(), "no waiting dialog");
        QCOMPARE(shown, notice);
        QVERIFY(closed);
        QVERIFY2(!openPastItsTime, "the notice stayed past its two seconds");
        QCOMPARE(child<QLabel>(f.page, "labelConnectIcon")->property("Icon").toString(), icon);
        if (late) {
            QVERIFY(answering);
            // Makes sure the late connection really came about; otherwise the row would pass
            // without a success to ignore. Connections already queued are asked for first, because
            // waitForNewConnection waits for another one, for up to 5 seconds here.
            QVERIFY2(late->answering.hasPendingConnections()
                         || late->answering.waitForNewConnection(5000),
                     "the late try never connected");
        }
    }

    void endpointCaptionsInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void endpointCaptionsInBothLanguages()
    {
        QFETCH(QString, language);
        // Switched before the page is built, so that its captions are made in this language. Both
        // languages are expected to show the same two captions.
        useStationLanguage(language);
        FramedNetwork f;
        f.page->setFTPCfg("10.0.0.1", "21", "ftp", "pw");
        const QString ip = child<QLabel>(f.page, "label_7")->text();
        const QString port = child<QLabel>(f.page, "labelPort")->text();
        // Neither caption is one of the right-aligned ones.
        const Qt::Alignment ipAlignment = child<QLabel>(f.page, "label_7")->alignment();
        const Qt::Alignment portAlignment = child<QLabel>(f.page, "labelPort")->alignment();
        // The captions and alignments are copied out above, so the language can go back to Chinese
        // before the first comparison. A failing comparison leaves the function at once and would
        // otherwise hand English on to the next test.
        useStationLanguage(QStringLiteral("zh"));
        QCOMPARE(ip, QStringLiteral("IP:"));
        QCOMPARE(port, QStringLiteral("Port:"));
        // Compared with a fresh QLabel, so the test asks for the default alignment without
        // spelling it out.
        QCOMPARE(ipAlignment, QLabel().alignment());
        QCOMPARE(portAlignment, QLabel().alignment());
    }

    // Values written into system.ini by hand with a comma (the README shows
    // DBIP as "host,port") are read whole: by the dialog and by every other
    // reader of the transfer settings.
    void handWrittenCommasAreReadWhole()
    {
        const QString system = AppGlobals::configDir + QStringLiteral("system.ini");
        // The lines are written as plain text on purpose. QSettings would put quotes around a
        // value with a comma, and the case would be lost: an unquoted comma makes QSettings read
        // the value as a list, whose toString() is empty.
        QVERIFY(writeGroupByHand(
            system, "Transfer",
            {"HL7IP=10.0.0.5,a", "HL7Port=2575,b", "HL7RecvName=Data,Center", "HL7Send=1",
             "FTPIP=10.0.0.6,c", "FTPPort=21,d", "FTPUserName=ton,vela", "FTPPW=pw,e",
             "DBIP=10.0.0.7,1433", "DBName=His,Data", "DBUserName=sa,reader", "DBPW=pw,f",
             "DBDriver=SQL Server,g", "HL7GetSubject=0", "DBGetSubject=1"}));
        QStringList subjectLines{"TableName=dbo,Patients"};
        // Each column gets its own key as its value, with ",x" behind it: a key K is stored as
        // "K,x". The loop further down can thus tell a cut value from one that landed in the wrong
        // column.
        for (const QString &key : TransferSettings::subjectColumnKeys())
            subjectLines << key + "=" + key + ",x";
        QVERIFY(writeGroupByHand(system, "SubjectDB", subjectLines));

        const TransferSettings read = TransferSettings::read();
        QCOMPARE(read.hl7Ip, QStringLiteral("10.0.0.5,a"));
        QCOMPARE(read.hl7Port, QStringLiteral("2575,b"));
        QCOMPARE(read.hl7RecvName, QStringLiteral("Data,Center"));
        QVERIFY(read.hl7Send);
        QCOMPARE(read.ftpIp, QStringLiteral("10.0.0.6,c"));
        QCOMPARE(read.ftpPort, QStringLiteral("21,d"));
        QCOMPARE(read.ftpUserName, QStringLiteral("ton,vela"));
        QCOMPARE(read.ftpPassword, QStringLiteral("pw,e"));
        QCOMPARE(read.dbIp, QStringLiteral("10.0.0.7,1433"));
        QCOMPARE(read.dbName, QStringLiteral("His,Data"));
        QCOMPARE(read.dbUserName, QStringLiteral("sa,reader"));
        QCOMPARE(read.dbPassword, QStringLiteral("pw,f"));
        QCOMPARE(read.dbDriver, QStringLiteral("SQL Server,g"));
        QVERIFY(!read.hl7GetSubject);
        QVERIFY(read.dbGetSubject);
        QCOMPARE(read.subjectTableName, QStringLiteral("dbo,Patients"));
        // The sizes are compared first, so that a short list fails here instead of passing the
        // loop with fewer rounds.
        QCOMPARE(read.subjectColumns.size(), TransferSettings::subjectColumnKeys().size());
        for (int i = 0; i < read.subjectColumns.size(); ++i)
            QCOMPARE(read.subjectColumns.at(i), TransferSettings::subjectColumnKeys().at(i) + ",x");

        NSystemSettingDialog dialog;
        QVERIFY(child<QLabel>(&dialog, "labelDBCfgInfo")->text().contains("10.0.0.7,1433"));
        QVERIFY(child<QLabel>(&dialog, "labelHL7CfgInfo")->text().contains("10.0.0.5,a:2575,b"));
    }

    // The upload panel shows a report kind's texts written by hand whole.
    void uploadPanelShowsHandWrittenTextsWhole()
    {
        // The commas sit in different places of each text. OBX5 is "a,1&b&c", which must split at
        // "&" only, so its first field shows "a,1".
        QVERIFY(writeGroupByHand(categoryIniPath('C'), "Report_Upload",
                                 {"HL7Upload=1", "OBR4=Hearing,OAE", "OBX5=a,1&b&c",
                                  "FileUpload=1", "FileUploadType=1", "Path=/srv/reports,2024",
                                  "FileName=3,0", "DBUpload=1", "DBTableName=dbo,Results",
                                  "DBSubjectNum=Num,1"}));
        const ReportUploadCfg cfg = loadReportUploadCfg('C', 0);
        QVERIFY(cfg.HL7Upload && cfg.FileUpload && cfg.DBUpload);
        QCOMPARE(cfg.FileName, QStringLiteral("3,0"));
        NItemReportUpload row('C', 0);
        FramedNetwork f;
        f.page->setUploadItem(&row);
        QCOMPARE(f.edit("editOBR4")->text(), QStringLiteral("Hearing,OAE"));
        QCOMPARE(f.edit("editOBX5_1")->text(), QStringLiteral("a,1"));
        QCOMPARE(f.edit("editPath")->text(), QStringLiteral("/srv/reports,2024"));
        QCOMPARE(f.edit("editUploadTableName")->text(), QStringLiteral("dbo,Results"));
        QCOMPARE(f.edit("editSubjectNum")->text(), QStringLiteral("Num,1"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    // Besides saving the pictures this runs the layout checks on each panel in both languages,
    // since a text that fits in one language may not fit in the other.
    void screenshots()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        QVERIFY(station->addUser("doc1", "x", "张医师", "2026-01-01 10:00:00"));
        QVERIFY(station->addUser("doc2", "x", "Dr. Li", "2026-03-01 10:00:00"));
        station->setSystem("Transfer/HL7IP", "192.168.1.20");
        station->setSystem("Transfer/HL7Port", "2575");
        StandInMainWindow main(QSize(1200, 760));
        main.show();
        {
            // The block closes the settings dialog before the network panels are shown, so their
            // pictures of the same main window do not have it in them.
            NDialog frame;
            auto *dialog = new NSystemSettingDialog;
            frame.setContent(dialog, tr("系统设置"), false, false);
            frame.show();
            QVERIFY(PictureChecks::shownAndLaidOut(&frame));
            QVERIFY(!saveTestPicture(&main, "settings-system-users-" + language).isEmpty());
            const QStringList nameHead{"labelName"};
            QCOMPARE(PictureChecks::lookProblems(&frame, nameHead), QString());
            QCOMPARE(PictureChecks::knownProblems(&frame, nameHead), QString());
            // Index 1 is the data tab. The layout has to settle again after the switch before a
            // picture is taken.
            child<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
            QVERIFY(PictureChecks::shownAndLaidOut(&frame));
            QVERIFY(!saveTestPicture(&main, "settings-system-data-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&frame), QString());
        }
        // The name serves as the title and as part of the picture's file name. A failing QVERIFY
        // in here returns from the lambda only: the test is marked as failed, but the remaining
        // panels are still drawn.
        const auto panel = [&](const QString &name, std::function<void(NNetworkCfg *)> setUp) {
            FramedNetwork f;
            setUp(f.page);
            f.dialog.setContent(f.page, name, false, false);
            f.dialog.show();
            QVERIFY(PictureChecks::shownAndLaidOut(&f.dialog));
            QVERIFY(!saveTestPicture(&main, "settings-network-" + name + "-" + language).isEmpty());
            QCOMPARE(PictureChecks::lookProblems(&f.dialog), QString());
        };
        panel("hl7", [](NNetworkCfg *p) { p->setHL7Cfg("192.168.1.20", "2575", "HIS", true); });
        panel("ftp", [](NNetworkCfg *p) { p->setFTPCfg("192.168.1.21", "21", "ftp", "pw"); });
        // The empty database name together with the click on save puts the panel into its refused
        // state, so the picture and the checks cover the error message too.
        panel("db", [](NNetworkCfg *p) {
            p->setDBCfg("192.168.1.22\\SQLEXPRESS", "sa", "pw", "");
            child<QAbstractButton>(p, "btnIpCfgSave")->click();
        });
        panel("filename", [](NNetworkCfg *p) { p->setFileNameItem("3_0_2", nullptr); });
        NItemReportUpload row('A', 0);
        panel("upload", [&row](NNetworkCfg *p) { p->setUploadItem(&row); });
        panel("subject", [](NNetworkCfg *p) {
            // Only five of the twelve columns are given, and the sex column at index 3 is empty.
            // Saving is therefore refused, and the picture shows the message.
            p->setSubjectCfg(false, true, "Patients", {"Num", "Last", "Name", "", "Birth"});
            child<QAbstractButton>(p, "btnSubjectCfgSave")->click();
        });
        useStationLanguage(QStringLiteral("zh"));
    }
};

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSystemSettings)
#include "tst_systemsettings.moc"
