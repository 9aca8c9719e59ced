/*
 * Sets up a database for a fixture and fills it through plain inserts. The constructor registers
 * the main connection, creates the tables and resets global state that the station's code shares;
 * the destructor takes the connection and the error handler down again. The add helpers work
 * through that same named connection, so they need a live station although they are static.
 * Doctors and devices go into both a table and a global map, which must agree.
 */
#pragma once

// A station for the statistics tests: the report station's home and settings,
// an enciphered database.db made by the station's own schema code, and
// helpers that store subjects, doctors, devices and tests the way the
// station's pages do.

#include "reports/ReportStation.h"

#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QSqlDatabase>
#include <QtTest>

class StatisticsStation : public ReportStation {
public:
    explicit StatisticsStation(const QString &language = QStringLiteral("zh"))
        : ReportStation(language)
    {
        // Failures are collected in dbErrors instead of being shown, so tests can count them.
        setDbErrorPresenter([this](const QString &, const QString &text) { dbErrors << text; });
        addCipherDatabase(mainConnectionName(), localDatabasePath(), QStringLiteral("wuptracHN"));
        QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
        // The result is kept for the fixture to check, as a failure here does not stop
        // construction.
        opened = db.isOpen();
        checkDbVersion();
        schemaMade = createTables();
        AppGlobals::users.clear();
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音测听")}, {'C', QStringLiteral("耳声发射")}};
        AppGlobals::loginName.clear();
        AppGlobals::deviceSN.clear();
        AppGlobals::mainWindow = nullptr;
        AppGlobals::exportFilters = exportFilterList();
        AppGlobals::lastExportType = AppGlobals::exportFilters.value(0);
        AppGlobals::lastExportDir = home.path();
    }
    ~StatisticsStation()
    {
        {
            // The false keeps Qt from opening a closed connection just to close it. The inner
            // block ends the handle's life before removeDatabase, which warns that the connection
            // is still in use if a handle remains.
            QSqlDatabase db = QSqlDatabase::database(mainConnectionName(), false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(mainConnectionName());
        // The presenter captured this, so it must go with the object.
        setDbErrorPresenter({});
    }

    static bool exec(const QString &sql, const QVariantList &values = {})
    {
        return execSql(mainConnectionName(), sql, values);
    }

    static void addDoctor(const QString &login, const QString &name)
    {
        exec(QStringLiteral("insert into TUserInfo (LoginName,Password,DispName) values (?,?,?)"),
             {login, QString(), name});
        AppGlobals::users.insert(login, name);
    }

    static void addDevice(const QString &sn, const QString &alias, const QString &lastUsed)
    {
        // The category follows from the serial number's length: ABQ12345 has 8 characters and is
        // stored as A, C11912001 has 9 and is stored as C.
        exec(QStringLiteral("insert into TDeviceInfo (SN,Alias,Category,LastUsed) values (?,?,?,?)"),
             {sn, alias, QString(sn.size() == 8 ? QStringLiteral("A") : QStringLiteral("C")),
              lastUsed});
        AppGlobals::devices.insert(sn, alias);
    }

    // A subject id of 32 hex digits made from a short tag.
    static QString subjectId(int n) { return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('a')); }

    static void addSubject(int n, const QString &number, const QString &family,
                           const QString &given, bool male, const QString &birthday)
    {
        exec(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                            "Birthday) values (?,?,?,?,?,?)"),
             {subjectId(n), number, family, given, male ? 1 : 0, birthday});
    }

    // Tests fill this by position, so the order of the fields matters.
    struct StoredTest {
        QString number;
        QString dateTime;
        QString subjectId;
        QString doctor;
        QString deviceSN;
        char category = 'A';
        int subType = 0;
        QString description;
        QString diagnosis;
    };

    static bool addTest(const StoredTest &t)
    {
        // Category C takes the OAE sample whatever the subtype; otherwise subtype 1 takes
        // sampleOnidTest and any other the pure-tone sample. The sample supplies just testData and
        // additional; the other columns come from t.
        TestInfo base = t.category == 'C' ? sampleOaeTest()
                        : t.subType == 1  ? sampleOnidTest()
                                          : samplePureToneTest();
        // The doctor's name is looked up in AppGlobals::users, so it is stored empty unless the
        // login was added first.
        return exec(QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                   "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                   "TestData,DataDesc,Diagnosis,Additional) values "
                                   "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {t.subjectId, t.number, t.dateTime, t.doctor,
                     AppGlobals::users.value(t.doctor), t.deviceSN,
                     QString(QLatin1Char(t.category)), t.subType, base.testData, t.description,
                     t.diagnosis, base.additional});
    }

    // Two doctors, an audiometer and a screener, as most fixtures here have them.
    static void addStaffAndDevices()
    {
        addDoctor(QStringLiteral("doc1"), QStringLiteral("李医生"));
        addDoctor(QStringLiteral("doc2"), QStringLiteral("张医生"));
        addDevice(QStringLiteral("ABQ12345"), QStringLiteral("一号听力计"),
                  QStringLiteral("2021-06-16 08:00:00"));
        addDevice(QStringLiteral("C11912001"), QStringLiteral("筛查仪"),
                  QStringLiteral("2021-06-15 08:00:00"));
    }

    bool opened = false;
    bool schemaMade = false;
    QStringList dbErrors;
};
