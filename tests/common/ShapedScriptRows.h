#pragma once

#include <QtTest>

// Texts in the scripts Qt shapes, as a subject's address or a diagnosis may
// hold them, one row each in the column "text". Hebrew also within embedding
// marks, as systems that mix directions send it.
inline void addShapedScriptRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Uyghur (Arabic script)") << QStringLiteral(
        "ئۈرۈمچى شەھىرى تەڭرىتاغ رايونى يېڭى ھايات يولى ئۈچ يۈز ئون سەككىزىنچى نومۇر");
    QTest::newRow("Hebrew") << QStringLiteral("רחוב הרצל מספר שלושים ושבע תל אביב יפו ישראל");
    QTest::newRow("Hebrew within embedding marks")
        << QStringLiteral("\u202Bרחוב הרצל מספר שלושים ושבע תל אביב יפו ישראל\u202C");
    QTest::newRow("Thai") << QStringLiteral(
        "โรงพยาบาล กรุงเทพ ถนน สุขุมวิท แขวง คลองเตย เขต คลองเตย จังหวัด กรุงเทพมหานคร");
    QTest::newRow("Devanagari")
        << QStringLiteral("नई दिल्ली भारत गणराज्य की राजधानी है और यहाँ संसद भवन स्थित है");
    QTest::newRow("Tibetan")
        << QStringLiteral("བོད་ཀྱི་རྒྱལ་ཁབ་ཆེན་པོ་ལྷ་ས་གྲོང་ཁྱེར་གྱི་སྨན་ཁང་ཆེན་མོ");
    QTest::newRow("Mongolian")
        << QStringLiteral("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠦᠨ ᠦᠰᠦᠭ ᠲᠡᠮᠳᠡᠭ ᠬᠣᠲᠠ ᠶᠢᠨ ᠡᠮᠨᠡᠯᠭᠡ ᠶᠢᠨ ᠭᠠᠵᠠᠷ");
}
