/*
 * Checks the shared helpers for ages, stored dates, serial numbers, file names, ids and elided
 * labels against fixed results. For a table-driven test, the slot ending in _data fills the rows
 * and the slot it is named after runs once per row. Some helpers read the language, the clock date
 * or the folders from AppGlobals; init resets the first two, so a test may change them freely.
 * Changes to the environment and the installed translator are undone within the test that makes
 * them.
 */
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TestInfo.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QtTest>

#include <ctime>

class TestGlobalHelpers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The Chinese texts expected
    // below rest on the language set here, and the null date stands for a clock that is not set.
    void init()
    {
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::currentDate = QDate();
    }

    void ageText_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        // The day 10 lies before the 15, so a month is borrowed: 12 months become 11, and 10 + 31
        // - 15 gives 26 days.
        QTest::newRow("months and days") << "20200315" << "20210310" << "11月26天";
        QTest::newRow("whole years") << "20000315" << "20210315" << "21岁";
        // One year, two months and five days have passed; from one year on the days are not shown.
        QTest::newRow("one year shows months") << "20200315" << "20210520" << "1岁2月";
        QTest::newRow("days only") << "20210301" << "20210315" << "14天";
        // A birth on the day of the test is an age of 0 days; the empty text is kept for dates
        // that give no age.
        QTest::newRow("same day") << "20210315" << "20210315" << "0天";
        QTest::newRow("earlier year") << "20210315" << "20200315" << "";
        QTest::newRow("earlier in same year") << "20210315" << "20210310" << "";
        QTest::newRow("bad birthday") << "2021x315" << "20210315" << "";
        // Past one year, and with no whole month over, neither a month nor a day part is written.
        QTest::newRow("leap birthday") << "20200229" << "20210301" << "1岁";
        // Qt's own reading takes these as the year 198 and as 15 March 1980.
        QTest::newRow("sign in the birthday") << "+1980315" << "20210310" << "";
        QTest::newRow("blank in the birthday") << "1980 315" << "20210310" << "";
        QTest::newRow("seven digits") << "1980315" << "20210310" << "";
    }
    void ageText()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, date);
        QFETCH(QString, text);
        QCOMPARE(calcAgeText(birthday, date), text);
    }

    // The one reading of a stored test time that every age of the test is
    // taken at: only the stored form gives a date.
    void testDate_data()
    {
        QTest::addColumn<QString>("testDateTime");
        QTest::addColumn<QString>("key");
        QTest::newRow("with seconds") << "2021-03-10 10:00:05" << "20210310";
        QTest::newRow("OAE record") << "2021-03-10 10:00" << "20210310";
        QTest::newRow("date alone") << "2021-03-10" << "20210310";
        QTest::newRow("compact date") << "20210310 10:00" << "";
        QTest::newRow("ISO form") << "2021-03-10T10:00" << "";
        QTest::newRow("signed year") << "+2021-03-10 10:00" << "";
        // The form is right but the calendar has no such day, so matching the pattern alone is not
        // enough.
        QTest::newRow("no such day") << "2021-02-30 10:00" << "";
        QTest::newRow("not stored yet") << "" << "";
    }
    void testDate()
    {
        QFETCH(QString, testDateTime);
        QTEST(testDateKey(testDateTime), "key");
    }

    // Stored dates are read without Qt's parser where their form allows;
    // every text must read as Qt's strict reading reads it, in a time zone
    // whose clocks jump at midnight too.
    void storedDatesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("birthday") << "yyyyMMdd";
        QTest::newRow("test date") << "yyyy-MM-dd";
    }
    void storedDatesReadAsQtReadsThem()
    {
        QFETCH(QString, format);
        // A null value means that TZ was not set, which the restoring step below has to tell from
        // an empty one.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        // The C library takes up a changed TZ for local time only when told to.
        tzset();
        // Qt's reading made strict: the date is written back and must give the same text.
        // "+1980315" reads as the year 198, is written back as "01980315" and so is refused.
        const auto qtReading = [&format](const QString &text) {
            const QDate date = QDate::fromString(text, format);
            return date.isValid() && date.toString(format) == text ? date : QDate();
        };
        QStringList texts;
        // Every day of the span, so that both 1900, without a 29 February, and 2000, with one, are
        // passed through.
        for (QDate d(1899, 12, 25); d <= QDate(2031, 1, 5); d = d.addDays(1))
            texts << d.toString(format);
        // Years at the limits, days that do not exist, wrong lengths, signs, blanks and full-width
        // digits. They are tried with either format, as a text in the wrong form must be refused
        // too.
        const QStringList compact{"00010101", "01000101", "09991231", "10000101", "99991231",
                                  "20210229", "20200229", "20211301", "20210000", "20210132",
                                  "2021031",  "202103100", "+2021031", "2021-310", "２０２１０３１０",
                                  "2021031x", " 2021031", "20210310 "};
        for (const QString &text : compact) {
            texts << text;
            // Eight characters can be cut into year, month and day, so "20210229" is also tried as
            // "2021-02-29".
            if (text.size() == 8)
                texts << text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-')
                             + text.mid(6);
        }
        texts << "2021/03/10" << "2021-3-10" << "2021-03-1" << "2021--3-10" << "";
        // Differences are gathered rather than compared in the loop: a failing QCOMPARE returns at
        // once and would leave the changed time zone in place for the tests that follow.
        QStringList differ;
        for (const QString &text : texts) {
            const QDate ours = strictDate(text, format);
            if (ours != qtReading(text) || ours.isValid() != qtReading(text).isValid())
                differ << text;
            // The reader for compact keys has to agree with the general one on the same text.
            if (format == QLatin1String("yyyyMMdd") && dateFromKey(text) != ours)
                differ << text;
            // A time is added to give the text the form of a stored test time. For a refused date
            // both sides are empty, since an invalid QDate writes an empty text.
            if (format == QLatin1String("yyyy-MM-dd")
                && testDateKey(text + QStringLiteral(" 08:00")) != qtReading(text).toString("yyyyMMdd"))
                differ << text;
        }
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        // At most ten texts are named, which keeps the message of a failure short.
        QCOMPARE(differ.mid(0, 10).join(QLatin1Char(' ')), QString());
    }

    void ageOutParameters()
    {
        // No part of an age is negative, so a 0 in y afterwards shows that the helper wrote it.
        int y = -1, m = -1, d = -1;
        QCOMPARE(calcAgeText("20200315", "20210310", &y, &m, &d), QString("11月26天"));
        QCOMPARE(y, 0);
        QCOMPARE(m, 11);
        QCOMPARE(d, 26);
        // A birthday that cannot be read must leave the caller's variable as it was, hence a start
        // value no result could have.
        y = m = d = -7;
        QCOMPARE(calcAgeText("bad", "20210310", &y, &m, &d), QString());
        QCOMPARE(y, -7);
    }

    void ageAgainstProgramClock()
    {
        // Without a clock date (before login) there is no age.
        QCOMPARE(calcAgeText("20200315", QString()), QString());
        AppGlobals::currentDate = QDate(2021, 3, 10);
        QCOMPARE(calcAgeText("20200315", QString()), QString("11月26天"));
        // A date that cannot be read falls back to the clock just as an empty one does, unlike a
        // bad birthday, which gives no age.
        QCOMPARE(calcAgeText("20200315", "notadate"), QString("11月26天"));
    }

    void ageTextInEnglish()
    {
        QTranslator translator;
        // Without the translation the texts below would stay Chinese, so a failed load ends the
        // test here.
        QVERIFY(translator.load(":/tonvela_en.qm"));
        qApp->installTranslator(&translator);
        // AppGlobals::language is still "zh" from init: these texts follow the installed
        // translator, not that setting.
        QCOMPARE(calcAgeText("20200315", "20210310"), QString("11M26D"));
        QCOMPARE(deviceModelName("B123"), QString("Unknown Device"));
        QCOMPARE(reportFileFieldLabels().last(), QString("Testing Physician"));
        qApp->removeTranslator(&translator);
    }

    void daysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        // A year divisible by 100 is a leap year only if 400 divides it too: 1900 is none, 2000 is
        // one.
        QTest::newRow("february 1900") << 1900 << 2 << 28;
        QTest::newRow("february 2000") << 2000 << 2 << 29;
        QTest::newRow("february 2024") << 2024 << 2 << 29;
        QTest::newRow("april") << 2021 << 4 << 30;
        QTest::newRow("december") << 2021 << 12 << 31;
        // A month outside 1 to 12 gives 30 rather than an error.
        QTest::newRow("month 13") << 2021 << 13 << 30;
        QTest::newRow("month 0") << 2021 << 0 << 30;
    }
    void daysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        // The test slot hides the helper of the same name, so the leading :: is needed to reach
        // it.
        QCOMPARE(::daysInMonth(year, month), days);
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<char>("category");
        QTest::addColumn<char>("digit");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("production");
        QTest::newRow("audiometer") << "UL410203" << 'A' << '4' << "ZR774" << "2021-12";
        // Cut by position: after the letter, 2 is the model digit, 20 the year and 11 the month,
        // giving KQ52 and 2020-11.
        QTest::newRow("screener") << "C220110345" << 'C' << '2' << "KQ52" << "2020-11";
        QTest::newRow("nine characters") << "C51910034" << 'C' << '5' << "KQ55" << "2019-10";
        // The month is taken as text and not held to a range, so 23 and 45 give 2023-45.
        QTest::newRow("other category") << "B123456789" << 'B' << '1' << "未知设备"
                                        << "2023-45";
        // Missing characters count as char(0) or as empty text, which leaves only the fixed "20-"
        // of the production date.
        QTest::newRow("empty") << "" << char(0) << char(0) << "未知设备" << "20-";
        QTest::newRow("screener letter alone") << "C" << 'C' << char(0) << "KQ5" << "20-";
        // A first character outside Latin-1 gives category 0, yet the positions after it are read
        // as usual: 34 and 5.
        QTest::newRow("not latin-1") << "中2345" << char(0) << '2' << "未知设备" << "2034-5";
    }
    void serialNumbers()
    {
        QFETCH(QString, sn);
        QFETCH(char, category);
        QFETCH(char, digit);
        QFETCH(QString, model);
        QFETCH(QString, production);
        QCOMPARE(categoryFromSN(sn), category);
        QCOMPARE(modelDigitFromSN(sn), digit);
        QCOMPARE(deviceModelName(sn), model);
        QCOMPARE(productionDateFromSN(sn), production);
    }

    void deviceModelNameOf()
    {
        QCOMPARE(::deviceModelNameOf('A', '4'), QString("ZR774"));
        QCOMPARE(::deviceModelNameOf('C', '2'), QString("KQ52"));
        QCOMPARE(::deviceModelNameOf('0', '2'), QString("未知设备"));
    }

    void categoryIniPath()
    {
        AppGlobals::configDir = "/tmp/home/config/";
        QCOMPARE(::categoryIniPath('A'), QString("/tmp/home/config/audiometer.ini"));
        QCOMPARE(::categoryIniPath('C'), QString("/tmp/home/config/oae.ini"));
        // A category without a settings file gives an empty path, not the bare folder.
        QCOMPARE(::categoryIniPath(0), QString());
        AppGlobals::configDir = "/tmp/home/config"; // a missing separator does not matter
        QCOMPARE(::categoryIniPath('C'), QString("/tmp/home/config/oae.ini"));
    }

    void suffixes()
    {
        QCOMPARE(filterSuffix("PDF (*.pdf)"), QString(".pdf"));
        QCOMPARE(filterSuffix("JPEG (*.JPG)"), QString(".jpg"));
        // With no pattern in brackets the first four characters come back, in lower case.
        QCOMPARE(filterSuffix("XMLFILE"), QString("xmlf"));
        const QStringList expected = {".pdf", ".jpg", ".jpg", ".xml", ".xml", "", ""};
        // Codes 1 and 2 share .jpg, 3 and 4 share .xml; any code outside 0 to 4 gives an empty
        // suffix.
        const QList<int> codes = {0, 1, 2, 3, 4, 5, -1};
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(reportFileSuffix(codes[i]), expected[i]);
        QCOMPARE(exportFilterList(),
                 QStringList({"PDF (*.pdf)", "JPEG (*.jpg)", "XML (*.xml)"}));
    }

    // A name typed without a suffix gets the chosen filter's; one that ends
    // in any offered suffix keeps it as typed.
    void exportNameSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("proposed name, PDF") << "/e/张三_2026" << "PDF (*.pdf)" << "/e/张三_2026.pdf";
        QTest::newRow("proposed name, JPEG") << "/e/张三_2026" << "JPEG (*.jpg)" << "/e/张三_2026.jpg";
        QTest::newRow("proposed name, XML") << "/e/张三_2026" << "XML (*.xml)" << "/e/张三_2026.xml";
        // "San" is not an offered suffix, so it counts as part of the name and the filter's suffix
        // is added.
        QTest::newRow("dot in the name") << "/e/Zhang.San" << "PDF (*.pdf)" << "/e/Zhang.San.pdf";
        QTest::newRow("own suffix kept") << "/e/a.pdf" << "PDF (*.pdf)" << "/e/a.pdf";
        // Suffixes are compared without regard to case, and an offered one wins over the chosen
        // filter.
        QTest::newRow("another offered suffix kept") << "/e/a.XML" << "JPEG (*.jpg)" << "/e/a.XML";
        QTest::newRow("dot in the folder") << "/e.pdf/a" << "XML (*.xml)" << "/e.pdf/a.xml";
        // The filter's own suffix is added even if it is not among the offered ones.
        QTest::newRow("spreadsheet") << "/e/table" << "Excel工作簿 (*.xls)" << "/e/table.xls";
        // An empty name stays empty; with a suffix added it would look like a chosen file.
        QTest::newRow("nothing chosen") << "" << "PDF (*.pdf)" << "";
    }
    void exportNameSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QTEST(withFilterSuffix(typed, filter, exportFilterList()), "written");
    }

    void sanitizeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("slash and colon") << "a/b:c" << "a_b_c";
        // Eight characters in, eight underscores out: each is replaced by itself, so the length is
        // kept.
        QTest::newRow("every forbidden") << "\\/:*?\"<>" << "________";
        QTest::newRow("bar kept") << "a|b" << "a|b";
        QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0x7f) << "a_b_c_";
        // "." and ".." name folders, so either one alone becomes a single underscore; dots within
        // a longer name stay.
        QTest::newRow("dot") << "." << "_";
        QTest::newRow("dot dot") << ".." << "_";
        QTest::newRow("dots inside") << "..a.pdf" << "..a.pdf";
        QTest::newRow("chinese") << "张三 20210310" << "张三 20210310";
    }
    void sanitizeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(::sanitizeFileName(name), clean);
    }

    void keys()
    {
        QCOMPARE(intPairKey(0, 3), QString("0 3"));
        QCOMPARE(intPairKey(-1, 12), QString("-1 12"));
        QCOMPARE(uploadCfgKey('C', 0), QString("C_0"));
        QCOMPARE(uploadCfgKey('A', 1), QString("A_1"));
    }

    void fullName()
    {
        QCOMPARE(joinFullName("张", "三"), QString("张三"));
        QCOMPARE(joinFullName("", "三"), QString("三"));
        AppGlobals::language = "en";
        QCOMPARE(joinFullName("Smith", "Anna"), QString("Anna Smith"));
        // The blank between the names stays even when the family name is empty.
        QCOMPARE(joinFullName("", "Anna"), QString("Anna "));
        AppGlobals::language = "fr";
        // A language other than the two known ones gives no name at all.
        QCOMPARE(joinFullName("Smith", "Anna"), QString());
    }

    void texts()
    {
        QCOMPARE(hl7Segment("MSH|^~\\&"), QByteArray("MSH|^~\\&\r"));
        // The text goes out as UTF-8, here three bytes for one character, and the segment ends in
        // a carriage return.
        QCOMPARE(hl7Segment("PID|张"), QByteArray("PID|\xe5\xbc\xa0\r"));
        const QString uuid = newUuidText();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(uuid).hasMatch());
        QVERIFY(uuid != newUuidText());
        QCOMPARE(decodeAsGB18030("abc"), QString("abc"));
    }

    // A draw that the database engine would store as a number is drawn
    // again; the first that would not is the id.
    void newIdsNeverReadAsNumbers()
    {
        // The first draw is all digits and the second reads as 1234 with an exponent. The third
        // begins with a letter and is no number; the fourth is there to show that drawing stops
        // before it.
        const QList<QUuid> draws{QUuid(QStringLiteral("{12345678-9012-4567-8901-234567890123}")),
                                 QUuid(QStringLiteral("{1234e678-9012-4567-8901-234567890123}")),
                                 QUuid(QStringLiteral("{e2345678-9012-4567-8901-234567890123}")),
                                 QUuid(QStringLiteral("{9f1c2d3e-4b5a-4978-8796-a5b4c3d2e1f0}"))};
        int drawn = 0;
        QCOMPARE(newUuidText([&] { return draws.at(drawn++); }),
                 QStringLiteral("e2345678901245678901234567890123"));
        QCOMPARE(drawn, 3);
        const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
        // Real draws seldom read as numbers, so the fixed ones above prove the drawing again, and
        // this loop checks the form of many real ids.
        for (int i = 0; i < 100000; ++i) {
            const QString id = newUuidText();
            if (!form.match(id).hasMatch() || idReadsAsNumber(id))
                QFAIL(qPrintable(id));
        }
    }

    void elidedText()
    {
        QLabel label;
        label.resize(60, 20);
        const QString whole = "a <b>rather</b> long text that cannot fit in sixty pixels";
        // The helper shortens the text it is given in place, so the whole one is kept apart for
        // comparison.
        QString text = whole;
        setElidedText(&label, text);
        // Label and tool tip show the text as typed, markup-like parts too.
        QCOMPARE(label.textFormat(), Qt::PlainText);
        // The tool tip holds the text escaped as HTML; reading it back must give the typed markup
        // as plain characters.
        QCOMPARE(QTextDocumentFragment::fromHtml(label.toolTip()).toPlainText(), whole);
        // Qt must take the tool tip for rich text, or it would show the escapes themselves.
        QVERIFY(Qt::mightBeRichText(label.toolTip()));
        QVERIFY(text.endsWith(QChar(0x2026)));
        QCOMPARE(label.text(), text);
        QString shortText = "ab";
        // The same label is used again: a text that fits must also clear the tool tip left by the
        // long one.
        setElidedText(&label, shortText);
        QCOMPARE(label.toolTip(), QString());
        QCOMPARE(label.text(), QString("ab"));
    }

    // A room given apart from the label's own width: a column less its margins.
    void elidedTextInAGivenRoom()
    {
        QLabel label;
        // The label is far wider than the room of 60, so only the given room can cause the
        // shortening.
        label.resize(400, 20);
        const QString whole = "a rather long text that cannot fit in sixty pixels";
        QString text = whole;
        setElidedText(&label, text, 60);
        QVERIFY(text.endsWith(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(text) <= 60);
        QCOMPARE(label.text(), text);
        QCOMPARE(QTextDocumentFragment::fromHtml(label.toolTip()).toPlainText(), whole);
        // Now the other way round: the label is narrow, but the room of 400 holds the whole text.
        label.resize(60, 20);
        text = whole;
        setElidedText(&label, text, 400);
        QCOMPARE(text, whole);
        QCOMPARE(label.text(), whole);
        QCOMPARE(label.toolTip(), QString());
    }

    void appDirFromEnvironment()
    {
        qputenv("TONVELA_HOME", "/tmp/tonvela-home/");
        QCOMPARE(resolveAppDir(), QString("/tmp/tonvela-home/"));
        // Without the closing slash this time: the paths set by initAppPaths must have it all the
        // same, as file names are joined to them.
        qputenv("TONVELA_HOME", "/tmp/tonvela-home");
        initAppPaths();
        QCOMPARE(AppGlobals::appDir, QString("/tmp/tonvela-home/"));
        QCOMPARE(AppGlobals::configDir, QString("/tmp/tonvela-home/config/"));
        // With the variable gone, the folder of the running program is used.
        qunsetenv("TONVELA_HOME");
        QCOMPARE(resolveAppDir(), QCoreApplication::applicationDirPath() + "/");
    }
};

// The labels and the translator need an application object, which this macro creates before it
// runs the tests.
QTEST_MAIN(TestGlobalHelpers)
#include "tst_globalhelpers.moc"
