#include "common/TextMarks.h"

#include <QtTest>

// Marks stacked on one letter are kept up to Unicode's stream-safe limit;
// the rest of the text stays as it is.
class TestTextMarks : public QObject {
    Q_OBJECT

private slots:
    void marksInARowAreBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bounded");
        const QChar acute(0x0301);
        const int limit = TextMarks::MaxMarksInARow;
        QTest::newRow("at the limit") << QStringLiteral("a") + QString(limit, acute) + QStringLiteral("b")
                                      << QStringLiteral("a") + QString(limit, acute) + QStringLiteral("b");
        QTest::newRow("one beyond") << QStringLiteral("a") + QString(limit + 1, acute) + QStringLiteral("b")
                                    << QStringLiteral("a") + QString(limit, acute) + QStringLiteral("b");
        QTest::newRow("a million") << QStringLiteral("a") + QString(1000000, acute) + QStringLiteral("听")
                                   << QStringLiteral("a") + QString(limit, acute) + QStringLiteral("听");
        QTest::newRow("every letter its own")
            << QString(QStringLiteral("e") + QString(limit, acute)).repeated(3)
            << QString(QStringLiteral("e") + QString(limit, acute)).repeated(3);
        QTest::newRow("plain") << QStringLiteral("双耳听力正常。") << QStringLiteral("双耳听力正常。");
    }
    void marksInARowAreBounded()
    {
        QFETCH(QString, text);
        QFETCH(QString, bounded);
        QCOMPARE(TextMarks::bounded(text), bounded);
    }
};

QTEST_GUILESS_MAIN(TestTextMarks)
#include "tst_textmarks.moc"
