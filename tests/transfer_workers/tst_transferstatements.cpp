// The widget-free pieces of the transfer workers: the remote database's
// statements and subject rows, the checks of names and of the connection
// string, the FTP address and path, and where a printed image lands.
#include "transfer/FtpUploadTarget.h"
#include "transfer/OdbcConnectionString.h"
#include "transfer/PrintPlacement.h"
#include "transfer/RemoteSubjectQuery.h"
#include "transfer/SqlIdentifier.h"

#include <QTranslator>
#include <QtTest>

namespace {

// SubjectNum ID, LastName and Name both FullName, Birthday BDate, the rest
// not kept by the host system.
QStringList fullNameColumns()
{
    // Eleven places in RemoteSubjectQuery's field order: the number first, then the two parts of
    // the name, sex, birthday and so on, with the creation time last. The place decides what a
    // column means, and an empty string stands for a field that has no remote column.
    return {"ID", "FullName", "FullName", "", "BDate", "", "", "", "", "", ""};
}

// SqlStatement keeps its bound values as variants, so the expected strings are wrapped the same
// way before the lists are compared.
QVariantList texts(const QStringList &values)
{
    QVariantList list;
    for (const QString &v : values)
        list.append(v);
    return list;
}

} // namespace

// The tests call the functions directly and compare what they return; no database, FTP server or
// printer is opened. Most functions report a refusal through a problem text, which is empty when
// the input was accepted.
class TestTransferStatements : public QObject {
    Q_OBJECT

private slots:
    void batchSelectKeepsTheHostSystemsForm_data();
    void batchSelectKeepsTheHostSystemsForm();
    void oneSubjectSelectBindsTheNumber();
    void readFlagUpdate();
    void subjectRowSplitsAWholeName();
    void subjectRowPlacesEveryFieldAtItsPosition();
    void mapWithUnusableNamesIsRefused_data();
    void mapWithUnusableNamesIsRefused();
    void sexFromTheFixedTexts_data();
    void sexFromTheFixedTexts();
    void resultRowWritesOnlyNamedColumns();
    void resultRowRefusesUnusableNames_data();
    void resultRowRefusesUnusableNames();
    void connectionString_data();
    void connectionString();
    void connectionStringRefusesAddedAttributes_data();
    void connectionStringRefusesAddedAttributes();
    void ftpPort_data();
    void ftpPort();
    void ftpPathRefusesLineBreaks_data();
    void ftpPathRefusesLineBreaks();
    void ftpFileUrlCarriesUtf8Bytes();
    void printPlacement_data();
    void printPlacement();
};

void TestTransferStatements::batchSelectKeepsTheHostSystemsForm_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("finishCtrl");
    QTest::addColumn<QString>("statement");

    // FullName is selected twice because two fields name it: the result is read by position, so
    // each named field needs its own place in the select.
    QTest::newRow("read flag") << fullNameColumns() << "Done"
        << "select ID,FullName,FullName,CONVERT(varchar(100), BDate, 23) from Patients where Done = 0";
    // Without a read flag there is no where clause, and the batch covers the whole table.
    QTest::newRow("no read flag") << fullNameColumns() << ""
        << "select ID,FullName,FullName,CONVERT(varchar(100), BDate, 23) from Patients";
    // The two dates are converted to text by the server: style 23 gives 2024-01-02 and style 120
    // gives 2024-01-02 03:04:05. The creation time stands last here, as it does in the column
    // list.
    QTest::newRow("every column")
        << QStringList{"ID", "Xing", "Ming", "Sex", "BDate", "Tel", "Addr", "Card", "Allergy",
                       "Note", "Created"}
        << "Done"
        << "select ID,Xing,Ming,Sex,CONVERT(varchar(100), BDate, 23),Tel,Addr,Card,Allergy,Note,"
           "CONVERT(varchar(100), Created, 120) from Patients where Done = 0";
}

void TestTransferStatements::batchSelectKeepsTheHostSystemsForm()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, finishCtrl);
    QFETCH(QString, statement);
    const RemoteSubjectQuery query(QStringLiteral("Patients"), columns, finishCtrl);
    // An empty problem means that the names passed the check, which is what makes the statements
    // usable.
    QCOMPARE(query.problem(), QString());
    QCOMPARE(query.batchSelect().text, statement);
    QVERIFY(query.batchSelect().values.isEmpty());
}

void TestTransferStatements::oneSubjectSelectBindsTheNumber()
{
    RemoteSubjectQuery query(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    // The number holds quotes to show that it stays out of the SQL: the text has a question mark,
    // and the value is bound unchanged.
    SqlStatement one = query.oneSubjectSelect(QStringLiteral("7' or '1'='1"));
    QCOMPARE(one.text, QStringLiteral("select ID,FullName,FullName,CONVERT(varchar(100), BDate, "
                                      "23) from Patients where ID=? and Done = 0"));
    QCOMPARE(one.values, texts({"7' or '1'='1"}));

    // Naming a creation column does not change the one-subject select, which leaves that field
    // out. Hence the two counts below: number, name twice and birthday make 4 for one subject, and
    // the creation time makes 5 for the batch.
    QStringList withCreated = fullNameColumns();
    withCreated[RemoteSubjectQuery::CreateDT] = QStringLiteral("Created");
    query = RemoteSubjectQuery(QStringLiteral("Patients"), withCreated, QString());
    one = query.oneSubjectSelect(QStringLiteral("7"));
    QCOMPARE(one.text, QStringLiteral("select ID,FullName,FullName,CONVERT(varchar(100), BDate, "
                                      "23) from Patients where ID=?"));
    QCOMPARE(query.selectedCount(true), 4);
    QCOMPARE(query.selectedCount(false), 5);
}

void TestTransferStatements::readFlagUpdate()
{
    // A table name may have two parts, schema and table. Three parts are refused, as
    // mapWithUnusableNamesIsRefused() shows.
    RemoteSubjectQuery query(QStringLiteral("dbo.Patients"), fullNameColumns(), QStringLiteral("Done"));
    const SqlStatement update = query.readFlagUpdate(QStringLiteral("A-7"));
    QCOMPARE(update.text, QStringLiteral("update dbo.Patients set Done=1 where ID=?"));
    QCOMPARE(update.values, texts({"A-7"}));

    // finishCtrl can be changed after construction and is looked at when the statement is built.
    // With no flag column there is nothing to mark, and the text is empty.
    query.finishCtrl.clear();
    QVERIFY(query.readFlagUpdate(QStringLiteral("A-7")).text.isEmpty());
}

void TestTransferStatements::subjectRowSplitsAWholeName()
{
    const RemoteSubjectQuery query(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    // Both parts of the name come from the same column here, which is what makes the query split
    // the value itself.
    QVERIFY(query.splitsName());
    // The cut falls after the first character: "ABC" becomes "A" and "BC". The four fetched values
    // spread over eleven places, the birthday landing at index 4 because the sex column is not
    // named.
    const QStringList row = query.subjectRow({"7", "ABC", "ABC", "1990-05-01"}, false);
    QCOMPARE(row, QStringList({"7", "A", "BC", "", "1990-05-01", "", "", "", "", "", ""}));
    // The same split applies to the one-subject form, and it counts characters, not bytes.
    QCOMPARE(query.subjectRow({"8", "欧阳修", "欧阳修", ""}, true).mid(0, 3),
             QStringList({"8", "欧", "阳修"}));
}

void TestTransferStatements::subjectRowPlacesEveryFieldAtItsPosition()
{
    // The five named columns are numbers 0, 2, 3, 9 and 10, so the five fetched values must move
    // to those places and leave the others empty. With the first name column missing, nothing is
    // split.
    QStringList columns = {"ID", "", "Ming", "Sex", "", "", "", "", "", "Note", "Created"};
    const RemoteSubjectQuery query(QStringLiteral("P"), columns, QString());
    QVERIFY(!query.splitsName());
    QCOMPARE(query.subjectRow({"9", "名", "F", "n", "2024-01-02 03:04:05"}, false),
             QStringList({"9", "", "名", "F", "", "", "", "", "", "n", "2024-01-02 03:04:05"}));
    // The one-subject fetch does not read the creation time.
    QCOMPARE(query.subjectRow({"9", "名", "F", "n"}, true).at(RemoteSubjectQuery::CreateDT),
             QString());
}

void TestTransferStatements::mapWithUnusableNamesIsRefused_data()
{
    // Each row spoils one thing. The pair 0 and "ID" puts back the column that is already there,
    // so in those rows the table or the read flag is at fault.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("finishCtrl");

    QTest::newRow("statement in the table") << "x; drop table y" << 0 << "ID" << "Done";
    QTest::newRow("quote in a column") << "Patients" << 1 << "Full'Name" << "Done";
    QTest::newRow("bracket in a column") << "Patients" << 4 << "BDate]" << "Done";
    QTest::newRow("comment in the read flag") << "Patients" << 0 << "ID" << "Done--";
    QTest::newRow("digit first") << "Patients" << 0 << "1ID" << "Done";
    QTest::newRow("three part table") << "srv.dbo.Patients" << 0 << "ID" << "Done";
    // The subject number may not be left out, unlike the other fields: the one-subject select and
    // the read flag update both search by it.
    QTest::newRow("no subject number") << "Patients" << 0 << "" << "Done";
}

void TestTransferStatements::mapWithUnusableNamesIsRefused()
{
    QFETCH(QString, table);
    QFETCH(int, field);
    QFETCH(QString, column);
    QFETCH(QString, finishCtrl);
    QStringList columns = fullNameColumns();
    // One column is replaced in a map that is otherwise accepted, so the refusal can be put down
    // to the row's value.
    columns[field] = column;
    const RemoteSubjectQuery query(table, columns, finishCtrl);
    QVERIFY(!query.problem().isEmpty());
}

void TestTransferStatements::sexFromTheFixedTexts_data()
{
    // The text is trimmed, then compared whole and with its case: " 男 " is male, but "男性" and
    // "MALE" are not. "Male" counts only while the English translation is installed, whereas 男
    // counts in both languages. False therefore means "not recognised as male", which covers
    // unknown and empty text as well as 女.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("male");
    QTest::newRow("男") << "zh" << "男" << true;
    QTest::newRow("男 padded") << "zh" << " 男 " << true;
    QTest::newRow("女") << "zh" << "女" << false;
    QTest::newRow("Male in Chinese") << "zh" << "Male" << false;
    QTest::newRow("M") << "zh" << "M" << false;
    QTest::newRow("1") << "zh" << "1" << false;
    QTest::newRow("男性") << "zh" << "男性" << false;
    QTest::newRow("empty") << "zh" << "" << false;
    QTest::newRow("Male in English") << "en" << "Male" << true;
    QTest::newRow("Male padded in English") << "en" << " Male " << true;
    QTest::newRow("男 in English") << "en" << "男" << true;
    QTest::newRow("MALE in English") << "en" << "MALE" << false;
    QTest::newRow("m in English") << "en" << "m" << false;
    QTest::newRow("Female in English") << "en" << "Female" << false;
}

void TestTransferStatements::sexFromTheFixedTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, male);
    QTranslator english;
    if (language == QLatin1String("en")) {
        // The translation is read from the program's resources, so it has to be linked into this
        // test.
        QVERIFY(english.load(QStringLiteral(":/tonvela_en.qm")));
        QCoreApplication::installTranslator(&english);
    }
    // The result is kept and the translator removed before the comparison, because a failing
    // QCOMPARE leaves the function at once. In the Chinese rows nothing was installed, and the
    // removal merely returns false.
    const bool found = remoteSexIsMale(text);
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(found, male);
}

void TestTransferStatements::resultRowWritesOnlyNamedColumns()
{
    QString problem;
    // Columns and values run in parallel. The second column has no name, so its value "skipped" is
    // dropped with it, and the two that remain keep their order.
    const SqlStatement insert =
        resultRowInsert(QStringLiteral("Results"), {"SubjectNum", "", "TestTime"},
                        {"7", "skipped", "2024-01-02 03:04"}, &problem);
    QCOMPARE(problem, QString());
    QCOMPARE(insert.text, QStringLiteral("insert into Results (SubjectNum,TestTime)values(?,?)"));
    QCOMPARE(insert.values, texts({"7", "2024-01-02 03:04"}));
}

void TestTransferStatements::resultRowRefusesUnusableNames_data()
{
    // Besides unusable names, two shapes are refused: a list in which no column is named, and
    // fewer values than columns.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("statement in the table") << "x; drop table y" << QStringList{"a"} << QStringList{"1"};
    QTest::newRow("quote in a column") << "Results" << QStringList{"a", "b'c"} << QStringList{"1", "2"};
    QTest::newRow("no column") << "Results" << QStringList{"", ""} << QStringList{"1", "2"};
    QTest::newRow("value missing") << "Results" << QStringList{"a", "b"} << QStringList{"1"};
}

void TestTransferStatements::resultRowRefusesUnusableNames()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    QString problem;
    // A refusal shows twice, as an empty statement and as a problem text.
    QVERIFY(resultRowInsert(table, columns, values, &problem).text.isEmpty());
    QVERIFY(!problem.isEmpty());
}

void TestTransferStatements::connectionString_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    // User and password are left out altogether when empty, as the next rows show; they do not
    // appear as UID= or PWD= without a value.
    QTest::newRow("plain") << "10.0.0.5" << "sa" << "secret"
        << "DRIVER={SQL SERVER};SERVER=10.0.0.5;DATABASE=TTonvelaData;UID=sa;PWD=secret;TDS_Version=7.4";
    // The port follows the server's name after a comma, and an instance, in the next row, after a
    // backslash. Both pass into SERVER= as they are.
    QTest::newRow("port") << "db.local,1433" << "sa" << ""
        << "DRIVER={SQL SERVER};SERVER=db.local,1433;DATABASE=TTonvelaData;UID=sa;TDS_Version=7.4";
    QTest::newRow("instance") << "host\\SQLEXPRESS" << "" << ""
        << "DRIVER={SQL SERVER};SERVER=host\\SQLEXPRESS;DATABASE=TTonvelaData;TDS_Version=7.4";
    // A semicolon would end the attribute, so a value that holds one is put in braces and stays a
    // single password.
    QTest::newRow("password with attributes") << "h" << "sa" << "a;DRIVER=/opt/evil.so"
        << "DRIVER={SQL SERVER};SERVER=h;DATABASE=TTonvelaData;UID=sa;PWD={a;DRIVER=/opt/evil.so};TDS_Version=7.4";
    // Inside braces a closing brace is doubled: "s}a" becomes {s}}a} and "x}" becomes {x}}}. The
    // last brace of each closes the value.
    QTest::newRow("password with a brace") << "h" << "s}a" << "x}"
        << "DRIVER={SQL SERVER};SERVER=h;DATABASE=TTonvelaData;UID={s}}a};PWD={x}}};TDS_Version=7.4";
}

void TestTransferStatements::connectionString()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QString problem;
    QCOMPARE(OdbcConnectionString::build({defaultOdbcDriverName(), server,
                                          QStringLiteral("TTonvelaData"), user, password},
                                         &problem),
             text);
    QCOMPARE(problem, QString());
}

void TestTransferStatements::connectionStringRefusesAddedAttributes_data()
{
    // Server, database and driver are refused when they hold such characters, whereas user and
    // password are put in braces. The port must be a number within range, so 70000 fails, and a
    // database name of one space counts as missing.
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::newRow("driver in the server") << "SQL SERVER" << "a;DRIVER=/opt/evil.so" << "db";
    QTest::newRow("brace in the server") << "SQL SERVER" << "a}" << "db";
    QTest::newRow("attribute in the database") << "SQL SERVER" << "h" << "db;Trusted_Connection=yes";
    QTest::newRow("brace in the driver") << "SQL SERVER};DRIVER={x" << "h" << "db";
    QTest::newRow("port too large") << "SQL SERVER" << "h,70000" << "db";
    QTest::newRow("port not a number") << "SQL SERVER" << "h,abc" << "db";
    QTest::newRow("no server") << "SQL SERVER" << "" << "db";
    QTest::newRow("no database") << "SQL SERVER" << "h" << " ";
}

void TestTransferStatements::connectionStringRefusesAddedAttributes()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, database);
    QString problem;
    // User and password are plain words here, so they cannot be the cause of the refusal.
    QCOMPARE(OdbcConnectionString::build({driver, server, database, "sa", "pw"}, &problem),
             QString());
    QVERIFY(!problem.isEmpty());
}

void TestTransferStatements::ftpPort_data()
{
    // Unusable text gives port 0, whether it is no number, negative or above 65535. Spaces around
    // the digits are accepted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("21") << "21" << 21;
    QTest::newRow("65535") << " 65535 " << 65535;
    QTest::newRow("70000") << "70000" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("negative") << "-21" << 0;
    QTest::newRow("zero") << "0" << 0;
}

void TestTransferStatements::ftpPort()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(FtpUploadTarget::portFromText(text), port);
    // Port 0 is also what serverProblem() objects to, so a failed conversion can be passed on
    // without a check of its own.
    QCOMPARE(FtpUploadTarget::serverProblem(QStringLiteral("127.0.0.1"), port).isEmpty(), port != 0);
}

void TestTransferStatements::ftpPathRefusesLineBreaks_data()
{
    // FTP commands end at a line break, so a path that holds one would be cut in two and its rest
    // read as another command. A path must also end in a file name: "up/" is refused.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("usable");
    QTest::newRow("chinese") << "报告/张三.pdf" << true;
    QTest::newRow("absolute") << "/up/a.pdf" << true;
    QTest::newRow("CR LF") << "a.pdf\r\nDELE x" << false;
    QTest::newRow("LF") << "a\n.pdf" << false;
    QTest::newRow("no file name") << "up/" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTransferStatements::ftpPathRefusesLineBreaks()
{
    QFETCH(QString, path);
    QFETCH(bool, usable);
    QCOMPARE(FtpUploadTarget::pathProblem(path).isEmpty(), usable);
}

void TestTransferStatements::ftpFileUrlCarriesUtf8Bytes()
{
    // Each UTF-8 byte outside the plain set is escaped: 报 is E6 8A A5 and the space 20. The slash
    // between folder and file stays as it is.
    QCOMPARE(FtpUploadTarget::fileUrl("127.0.0.1", 2121, QStringLiteral("报告/a b.pdf")),
             QByteArray("ftp://127.0.0.1:2121/%E6%8A%A5%E5%91%8A/a%20b.pdf"));
    // The path's own leading slash follows the one that ends the host part, which keeps /up apart
    // from up. The characters %, # and ? have a meaning in URLs and must be escaped.
    QCOMPARE(FtpUploadTarget::fileUrl("ftp.example", 21, QStringLiteral("/up/%#?.pdf")),
             QByteArray("ftp://ftp.example:21//up/%25%23%3F.pdf"));
    // An IPv6 address goes into brackets, since its colons would otherwise run into the port.
    QCOMPARE(FtpUploadTarget::serverUrl("::1", 21), QByteArray("ftp://[::1]:21/"));
}

void TestTransferStatements::printPlacement_data()
{
    // The image keeps its proportions, grows or shrinks until one side fills the area, and sits at
    // the area's top left, not in its middle.
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed");
    // A4 at 1200 dpi, 10 mm margins: 9449 x 13661 printable; the report is
    // slightly wider than A4 in proportion, so the width limits.
    QTest::newRow("report on A4") << QSize(1050, 1485) << QRect(472, 472, 8976, 13087)
                                  << QRect(472, 472, 8976, 12694);
    // The height of 1000 allows a width of 1000 * 100 / 400 = 250; the 750 left over stay free on
    // the right.
    QTest::newRow("height limits") << QSize(100, 400) << QRect(10, 20, 1000, 1000)
                                   << QRect(10, 20, 250, 1000);
    // 2100 * 1485 / 1050 is exactly 2970, so the area is filled on both sides.
    QTest::newRow("no margins") << QSize(1050, 1485) << QRect(0, 0, 2100, 2970)
                                << QRect(0, 0, 2100, 2970);
    // A default QSize is empty and has no proportion to keep; the answer is a null rectangle.
    QTest::newRow("empty image") << QSize() << QRect(0, 0, 10, 10) << QRect();
}

void TestTransferStatements::printPlacement()
{
    QFETCH(QSize, image);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    // The leading :: is needed: inside this class the plain name finds the test slot, which takes
    // no arguments.
    QCOMPARE(::printPlacement(image, area), placed);
}

// No widget or screen is needed, so a QCoreApplication is enough; the translators are installed on
// that as well.
QTEST_GUILESS_MAIN(TestTransferStatements)
#include "tst_transferstatements.moc"
