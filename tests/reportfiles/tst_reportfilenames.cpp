/*
 * Checks, table by table, how file names and upload paths of exported reports are built from a
 * pattern of numeric codes joined by underscores. Each row runs between init and cleanup, so it
 * gets a new station and one registered device, ABQ12345. The two helpers supply a fixed subject
 * and test, and the expected strings spell out their values, so a change to a helper means a
 * change to the rows.
 */
#include "reports/ReportStation.h"

#include "transfer/ReportFileNames.h"

#include <QtTest>

namespace {

SubjectInfo namedSubject()
{
    SubjectInfo s;
    s.subjectNum = QStringLiteral("S7");
    s.lastName = QStringLiteral("C");
    s.name = QStringLiteral("AB");
    s.setSex(false);
    s.birthday = QStringLiteral("20000101");
    return s;
}

TestInfo namedTest()
{
    TestInfo t;
    t.testNumber = QStringLiteral("T1");
    t.testDateTime = QStringLiteral("2021-08-02 10:20");
    t.testDevSN = QStringLiteral("ABQ12345");
    t.testDoctorName = QStringLiteral("Dr Li");
    return t;
}

} // namespace

class TestReportFileNames : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportStation> station;

private slots:
    void init();
    void cleanup();
    void reportNames_data();
    void reportNames();
    void testNames_data();
    void testNames();
    void uploadPaths_data();
    void uploadPaths();
};

void TestReportFileNames::init()
{
    station = std::make_unique<ReportStation>();
    // The slash in this alias feeds the row for code 7, which expects Room_2; a plain alias would
    // leave that replacement untested.
    AppGlobals::devices.insert(QStringLiteral("ABQ12345"), QStringLiteral("Room/2"));
}

void TestReportFileNames::cleanup()
{
    AppGlobals::devices.clear();
    station.reset();
}

void TestReportFileNames::reportNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("name");
    // Code 1 gives T1, code 3 joins last name and name to CAB, and code 0 gives the date and time
    // with the colon turned into an underscore.
    QTest::newRow("number, name, time") << "1_3_0" << "Dr Li" << "T1_CAB_2021-08-02 10_20";
    // Code 9 is known, so an empty doctor still brings its separator and the name ends in an
    // underscore. The unknown code 12 in the next row adds neither text nor separator.
    QTest::newRow("empty value keeps its place") << "2_9" << "" << "S7_";
    QTest::newRow("unknown code adds nothing") << "1_12_8" << "Dr Li" << "T1_ABQ12345";
    QTest::newRow("empty part reads as 0") << "1__8" << "Dr Li" << "T1_2021-08-02 10_20_ABQ12345";
    QTest::newRow("letters read as 0") << "1_x_8" << "Dr Li" << "T1_2021-08-02 10_20_ABQ12345";
    QTest::newRow("empty pattern") << "" << "Dr Li" << "2021-08-02 10_20";
    QTest::newRow("negative code") << "-1_1" << "Dr Li" << "T1";
    // The age is counted from the helper's birthday 20000101, so the two values belong together.
    QTest::newRow("sex, age today, birthday") << "4_5_6" << "" << "女_24岁_20000101";
    QTest::newRow("alias cannot open a folder") << "7" << "" << "Room_2";
    QTest::newRow("doctor with separators") << "9" << "a/b\\c:d" << "a_b_c_d";
    QTest::newRow("control characters") << "9" << "x\ny\tz" << "x_y_z";
    QTest::newRow("dot dot") << "9" << ".." << "_";
}

void TestReportFileNames::reportNames()
{
    QFETCH(QString, pattern);
    QFETCH(QString, doctor);
    QFETCH(QString, name);
    TestInfo test = namedTest();
    test.testDoctorName = doctor;
    QCOMPARE(buildReportFileName(pattern, namedSubject(), test), name);
}

void TestReportFileNames::testNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    // A test name has no subject, so codes 2 to 6 are passed over along with their separator: 2_1
    // gives T1, not _T1.
    QTest::newRow("subject code adds no part") << "2_1" << "T1";
    QTest::newRow("subject codes only") << "2_3_4_5_6" << "";
    QTest::newRow("device and doctor") << "8_9" << "ABQ12345_Dr Li";
}

void TestReportFileNames::testNames()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QCOMPARE(buildTestFileName(pattern, namedTest()), name);
}

void TestReportFileNames::uploadPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("uploadType");
    QTest::addColumn<int>("reportType");
    QTest::addColumn<int>("additionType");
    QTest::addColumn<QString>("mainPath");
    QTest::addColumn<QString>("additionalPath");
    // Upload type 0 is FTP and 1 a local folder. Main type 3 gives .xml and additional type 2
    // gives .jpg; additional type 0 leaves the second path empty.
    QTest::newRow("ftp xml and chart") << "/upload" << 0 << 3 << 2 << "/upload/T1.xml" << "/upload/T1.jpg";
    // Folder and name are joined by exactly one slash, whether or not the path already ends in
    // one.
    QTest::newRow("ftp trailing slash") << "/upload/" << 0 << 0 << 0 << "/upload/T1.pdf" << "";
    QTest::newRow("ftp root") << "" << 0 << 1 << 0 << "/T1.jpg" << "";
    QTest::newRow("local with separator") << "/srv/out/" << 1 << 4 << 0 << "/srv/out/T1.xml" << "";
    QTest::newRow("local without separator") << "/srv/out" << 1 << 0 << 3 << "/srv/out/T1.pdf" << "/srv/out/T1.xml";
    QTest::newRow("unknown type has no suffix") << "/upload" << 0 << 7 << 0 << "/upload/T1" << "";
}

void TestReportFileNames::uploadPaths()
{
    QFETCH(QString, path);
    QFETCH(int, uploadType);
    QFETCH(int, reportType);
    QFETCH(int, additionType);
    QFETCH(QString, mainPath);
    QFETCH(QString, additionalPath);
    const ReportUploadPaths paths =
        reportUploadPaths(path, uploadType, reportType, additionType, QStringLiteral("T1"));
    QCOMPARE(paths.mainPath, mainPath);
    QCOMPARE(paths.additionalPath, additionalPath);
}

// The Q_OBJECT class is defined in a source file, so its moc output has to be included below the
// class.
QTEST_MAIN(TestReportFileNames)
#include "tst_reportfilenames.moc"
