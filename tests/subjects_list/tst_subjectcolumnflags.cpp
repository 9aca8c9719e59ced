/*
 * Checks three small rules of the subject list: how a stored column choice such as "110" becomes
 * usable flags, how that choice travels through the Display/SubjectMsg setting, and how the
 * deletion question is worded. The flag and wording tests call plain functions over tables of data
 * rows. The settings test builds a TestStation and checks both directions, from save() to the
 * setting and from the setting to load().
 */
#include "subjects/SubjectColumnFlags.h"
#include "subjects/SubjectDeletionText.h"
#include "users/TestStation.h"

#include <QtTest>

class TestSubjectColumnFlags : public QObject {
    Q_OBJECT

private slots:
    void storedValueIsReadAsFarAsItFits_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readable");
        QTest::newRow("default") << "100" << "100";
        QTest::newRow("all") << "111" << "111";
        QTest::newRow("missing key") << "" << "";
        QTest::newRow("shorter") << "0" << "0";
        // A longer value is cut to its first three characters, while a shorter one passes
        // unchanged, so callers must expect fewer than three flags.
        QTest::newRow("longer") << "01101" << "011";
        // One character other than 0 or 1 discards the whole value for the default "100"; the good
        // flags around it are not rescued.
        QTest::newRow("damaged letters") << "abc" << "100";
        QTest::newRow("damaged digit") << "120" << "100";
        QTest::newRow("damaged blank") << "1 1" << "100";
    }
    void storedValueIsReadAsFarAsItFits()
    {
        QFETCH(QString, stored);
        QFETCH(QString, readable);
        QCOMPARE(SubjectColumnFlags::readable(stored), readable);
    }

    void visibilityNeverReadsOutOfRange_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QList<int>>("expected");
        using V = SubjectColumnFlags::Visibility;
        QTest::newRow("101") << "101" << QList<int>{V::Shown, V::Hidden, V::Shown};
        QTest::newRow("1") << "1" << QList<int>{V::Shown, V::Unchanged, V::Unchanged};
        QTest::newRow("empty") << "" << QList<int>{V::Unchanged, V::Unchanged, V::Unchanged};
    }
    void visibilityNeverReadsOutOfRange()
    {
        QFETCH(QString, flags);
        QFETCH(QList<int>, expected);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(SubjectColumnFlags::visibility(flags, i)), expected.at(i));
        // The indexes just outside the three flags, 3 and -1, must give Unchanged instead of
        // reading beyond the string.
        QCOMPARE(int(SubjectColumnFlags::visibility(flags, 3)), int(SubjectColumnFlags::Unchanged));
        QCOMPARE(int(SubjectColumnFlags::visibility(flags, -1)), int(SubjectColumnFlags::Unchanged));
    }

    void choiceIsKeptInSystemIni()
    {
        TestStation station;
        QCOMPARE(SubjectColumnFlags::load(), QString("100"));
        QVERIFY(SubjectColumnFlags::save("110"));
        QCOMPARE(station.system("Display/SubjectMsg"), QString("110"));
        QCOMPARE(SubjectColumnFlags::load(), QString("110"));
        // Written directly, past save(), so that load() itself has to answer the damaged value
        // with the default.
        station.setSystem("Display/SubjectMsg", "x1y");
        QCOMPARE(SubjectColumnFlags::load(), QString("100"));
    }

    void deletionQuestionByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("question");
        QTest::newRow("zh") << "zh" << QString::fromUtf8("是否删除 2 位受试者（其中包含 3 条测试信息）?");
        QTest::newRow("en") << "en" << "Whether to delete 2 subject(It include 3 peice of test information)?";
        // A language other than the two known ones gives an empty question.
        QTest::newRow("other") << "fr" << "";
    }
    void deletionQuestionByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, question);
        QCOMPARE(subjectDeletionQuestion(language, 2, 3), question);
    }
};

QTEST_GUILESS_MAIN(TestSubjectColumnFlags)
#include "tst_subjectcolumnflags.moc"
