/*
 * Gives report tests a fixed environment and ready-made records to print. Building a station
 * points the program's global state at a fresh temporary folder, and setLanguage then fills it
 * with settings files; setValue and remove adjust single keys before a test builds the report
 * blocks that read them. Paths, language, clock and font substitutions are process-wide, so a
 * second station alive at the same time would overwrite the first one's. The sample functions need
 * no station and return new objects tied together by one subjectId, and inkBands measures a
 * finished picture.
 */
#pragma once

// A station home for report tests: a temporary application folder whose
// settings files hold their defaults in the chosen language, the report
// fonts pinned to one installed family, and the English translation loaded
// on request.

#include "audiometry/ChartTestSupport.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFiles.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "common/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

class ReportStation {
public:
    explicit ReportStation(const QString &language = QStringLiteral("zh"))
    {
        pinReportFonts();
        // The home must be set before initAppPaths runs, and the paths before setLanguage, which
        // deletes and writes files under AppGlobals::configDir.
        qputenv("TONVELA_HOME", home.path().toLocal8Bit());
        initAppPaths();
        setLanguage(language);
        // A fixed clock keeps ages and printed dates the same on every run.
        AppGlobals::currentDate = QDate(2024, 6, 1);
        AppGlobals::currentTime = QTime(9, 30);
        AppGlobals::deviceCategory = 'A';
        AppGlobals::devices.clear();
    }
    ~ReportStation()
    {
        // If the translation failed to load it was never installed; removing it then does nothing.
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }

    // Rewrites the settings files with the defaults of the language.
    void setLanguage(const QString &language)
    {
        // The old translator leaves the application before it is destroyed, and going back to
        // another language ends with none held.
        if (translator) {
            QCoreApplication::removeTranslator(translator.get());
            translator.reset();
        }
        AppGlobals::language = language;
        if (language == QLatin1String("en")) {
            translator = std::make_unique<QTranslator>();
            // A failed load raises no error: the object is kept but not installed, and texts stay
            // untranslated.
            if (translator->load(QStringLiteral(":/tonvela_en.qm")))
                QCoreApplication::installTranslator(translator.get());
        }
        QDir().mkpath(AppGlobals::configDir);
        // This also discards what setValue stored in these files, so a test picks its language
        // first and sets its own keys afterwards.
        for (const char *file : {"system.ini", "audiometer.ini", "oae.ini"})
            QFile::remove(QDir(AppGlobals::configDir).filePath(QLatin1String(file)));
        writeSystemIniDefaults();
        writeAudiometerIniDefaults();
        writeOaeIniDefaults();
    }

    static void setValue(char category, const QString &key, const QVariant &value)
    {
        SettingsFile ini(categoryIniPath(category));
        ini.setValue(key, value);
    }
    static void remove(char category, const QString &key)
    {
        SettingsFile ini(categoryIniPath(category));
        ini.remove(key);
    }

    static void pinReportFonts()
    {
        pinChartFonts();
        const QString pinned = QStringLiteral("Noto Sans CJK SC");
        // Both the Chinese and the Latin spellings are mapped, as a settings file may name either.
        // The table outlives the station, and inserting the same pair again adds nothing.
        for (const char *family : {"仿宋", "宋体", "SimSun", "FangSong"})
            QFont::insertSubstitution(QString::fromUtf8(family), pinned);
    }

    QString configDir() const { return AppGlobals::configDir; }

    // Deletes the folder and its files when the station goes; declared first, it is destroyed
    // after the translator.
    QTemporaryDir home;
    std::unique_ptr<QTranslator> translator;
};

// A subject and stored tests as the test pages save them.
inline SubjectInfo sampleSubject()
{
    SubjectInfo s;
    s.subjectNum = QStringLiteral("S0001");
    s.lastName = QStringLiteral("王");
    s.name = QStringLiteral("小明");
    s.setSex(true);
    s.birthday = QStringLiteral("19800315");
    s.phone = QStringLiteral("13800000000");
    s.addr = QStringLiteral("北京市");
    s.identity = QStringLiteral("110101198003150011");
    s.allergy = QStringLiteral("无");
    s.remark = QStringLiteral("复查");
    // The sample tests copy this value by calling sampleSubject, so changing it here keeps subject
    // and tests linked.
    s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    return s;
}

inline TestInfo samplePureToneTest()
{
    TestInfo t;
    t.testNumber = QStringLiteral("A7Q2312010930");
    t.testDateTime = QStringLiteral("2023-12-01 09:30:00");
    t.testDevSN = QStringLiteral("ABQ12345");
    t.testDevCategroy = 'A';
    t.subType = 0;
    t.testDoctor = QStringLiteral("doctor1");
    t.testDoctorName = QStringLiteral("李医生");
    // Two groups parted by "}{", points parted by "|", four numbers to a point. The groups differ
    // in length, six points and five.
    t.testData = QStringLiteral(
        "0,2,25,1|0,4,30,1|0,6,35,3|0,8,50,1|1,4,20,1|1,6,30,0"
        "}{0,2,15,1|0,4,20,1|0,6,25,1|0,8,40,1|1,4,10,1");
    t.dataDesc = QStringLiteral("纯音测试");
    t.diagnosis = QStringLiteral("双耳高频听力下降。");
    t.subjectId = sampleSubject().subjectId;
    return t;
}

// Two records of a noise-deafness evaluation, as the evaluation page stores
// them: testNumber|testTime|modelDigit|age|sex|dataDesc)(left)(right.
inline TestInfo sampleOnidTest()
{
    // Device, doctor, subject and dataDesc stay those of the pure-tone test; only the fields below
    // differ.
    TestInfo t = samplePureToneTest();
    t.testNumber = QStringLiteral("A7Q2312050800");
    t.testDateTime = QStringLiteral("2023-12-05 08:00:00");
    t.subType = 1;
    // Each arg call fills every place of the lowest marker left, so three calls complete twelve
    // points: 20, 25 and 45 give 0,2,20,1 and 0,4,20,1, then 0,6,25,1, then 45 from 0,7 to 0,9,
    // and the same again for the points starting with 1.
    const QString ear = QStringLiteral(
        "0,2,%1,1|0,4,%1,1|0,6,%2,1|0,7,%3,1|0,8,%3,1|0,9,%3,1|"
        "1,2,%1,1|1,4,%1,1|1,6,%2,1|1,7,%3,1|1,8,%3,1|1,9,%3,1");
    // The first record carries the number of samplePureToneTest. The age of 43 agrees with
    // sampleSubject's birthday, 1980-03-15, on both test dates. The older record lies 5 higher at
    // every point.
    t.testData = QStringLiteral("A7Q2312010930|2023-12-01 09:30|0|43|1|纯音测试)(")
                 + ear.arg(20).arg(25).arg(45) + QStringLiteral(")(") + ear.arg(15).arg(20).arg(40)
                 + QStringLiteral("}{A7Q2311200800|2023-11-20 08:00|0|43|1|纯音测试)(")
                 + ear.arg(25).arg(30).arg(50) + QStringLiteral(")(") + ear.arg(20).arg(25).arg(45);
    t.diagnosis = QStringLiteral("双耳高频听阈提高。");
    return t;
}

// A screening record with the two TEOAE sections and the left DPOAE section.
inline TestInfo sampleOaeTest()
{
    TestInfo t;
    t.testNumber = QStringLiteral("C11912001231201093012");
    t.testDateTime = QStringLiteral("2023-12-01 09:30");
    t.testDevSN = QStringLiteral("C11912001");
    t.testDevCategroy = 'C';
    t.subType = 0;
    t.testDoctor = QStringLiteral("doctor1");
    t.testDoctorName = QStringLiteral("李医生");
    // Five parts divided by "}{", the first three being the sections. Points are not sorted: the
    // first section runs 10, 11, 12, 9, 8, 7.
    t.testData = QStringLiteral(
        "2023-12-01 09:30,1|10,2,8|11,3,8|12,1,11|9,-2,11|8,0,8|7,-8,15"
        "}{2023-12-01 09:31,0|2,1,1|3,2,1|4,5,-1|2,2,0|1,0,1|0,-3,3"
        "}{2023-12-01 09:33,1|5,-5,10|6,-4,10|7,-6,13|8,-2,10"
        "}{000000000000}{12");
    t.dataDesc = QStringLiteral("耳声发射测试——:TEOAE");
    t.subjectId = sampleSubject().subjectId;
    return t;
}

// A diagnosis of a given length in the page's language: "1 line", "2 lines"
// and so on, short lines each; or "80 characters", one paragraph.
inline QString sampleDiagnosis(const QString &length, const QString &language)
{
    const bool english = language == QLatin1String("en");
    // Tested before the line count is read, which would otherwise make 80 lines of it.
    if (length == QLatin1String("80 characters")) {
        const QString sentence =
            english ? QStringLiteral("Bilateral high-frequency sensorineural hearing loss; "
                                     "hearing aids are advised. ")
                    : QStringLiteral(
                          "双耳高频感音神经性听力下降，言语识别尚可，建议佩戴助听器并定期复查。");
        // The English sentence has 79 characters and the Chinese 34, so four copies always reach
        // 80; the cut may fall inside a sentence.
        return sentence.repeated(4).left(80);
    }
    QStringList lines;
    // "2 lines" gives 2. A length that does not start with a number gives 0 and so an empty
    // diagnosis.
    const int count = length.section(QLatin1Char(' '), 0, 0).toInt();
    for (int i = 1; i <= count; ++i)
        lines << (english ? QStringLiteral("Line %1 of the diagnosis").arg(i)
                          : QStringLiteral("第%1行诊断").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// The bands of ink a picture shows, top to bottom: each a line of text, as
// the eye sees it.
inline int inkBands(const QImage &image)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // One pixel darker than mid-grey marks the row, so faint edge smoothing is ignored. qGray
        // disregards alpha: a transparent black pixel counts as ink, so the picture needs a light,
        // filled background.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        // Adds one only where ink follows a blank row or the top edge: rows blank, ink, ink,
        // blank, ink make 2. Lines of text that touch or overlap count as one band.
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}
