/*
 * Checks the page codec in two ways: its derived values against those printed by runReference, and
 * its enciphering by a round trip on one buffer. deriveKey turns a password into the file key;
 * pageKey and pageIv then give the values for one page number. The _data functions supply
 * passwords and page sizes, and the test of the same name runs once per row.
 */
#include "CipherTestSupport.h"

#include "storage/PageCodec.h"

#include <QtTest>

namespace {

QString hex(const unsigned char *data, int size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), size).toHex());
}

template <size_t N> QString hex(const std::array<unsigned char, N> &value)
{
    return hex(value.data(), int(N));
}

} // namespace

class TestPageCodec : public QObject {
    Q_OBJECT

private slots:
    void matchesIndependentImplementation_data();
    void matchesIndependentImplementation();
    void passwordsBeyond32BytesShareTheirKey();
    void pageRoundTripsInPlace_data();
    void pageRoundTripsInPlace();
};

void TestPageCodec::matchesIndependentImplementation_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("station default") << QByteArray("wuptracHN");
    QTest::newRow("31 bytes") << QByteArray(31, 'a');
    QTest::newRow("32 bytes, no padding") << QByteArray("0123456789abcdef0123456789ABCDEF");
    QTest::newRow("40 bytes") << QByteArray("0123456789abcdef0123456789ABCDEF-ignored");
    QTest::newRow("UTF-8") << QStringLiteral("听力密码").toUtf8();
}

void TestPageCodec::matchesIndependentImplementation()
{
    QFETCH(QByteArray, password);
    const QList<uint32_t> pages{1, 2, 52773, 52774, 262145, 2147483646u};
    // Hex keeps bytes outside ASCII, as in the UTF-8 row, independent of the encoding used for
    // process arguments.
    QStringList arguments{QStringLiteral("vectors"), QString::fromLatin1(password.toHex())};
    for (uint32_t page : pages)
        arguments << QString::number(page);
    const QStringList expected = runReference(arguments).split(QLatin1Char('\n'));
    // One line for the file key, then one per page in the order asked. The count is checked first
    // so that at(i + 1) below stays in range.
    QCOMPARE(expected.size(), pages.size() + 1);

    const PageCodec::Key key = PageCodec::deriveKey(password.constData(), password.size());
    QCOMPARE(hex(key), expected.at(0));
    for (int i = 0; i < pages.size(); ++i) {
        const QString actual = hex(PageCodec::pageKey(key, pages.at(i))) + QLatin1Char(' ') +
                               hex(PageCodec::pageIv(pages.at(i)));
        QCOMPARE(actual, expected.at(i + 1));
    }
}

void TestPageCodec::passwordsBeyond32BytesShareTheirKey()
{
    const QByteArray first = QByteArray(32, 'k') + "first-tail";
    const QByteArray second = QByteArray(32, 'k') + "other";
    QCOMPARE(PageCodec::deriveKey(first.constData(), first.size()),
             PageCodec::deriveKey(second.constData(), second.size()));
    // The 32nd byte still counts: 31 and 32 bytes of the same text must give different keys.
    QVERIFY(PageCodec::deriveKey(first.constData(), 31) !=
            PageCodec::deriveKey(first.constData(), 32));
}

void TestPageCodec::pageRoundTripsInPlace_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("512") << 512;
    QTest::newRow("4096") << 4096;
    QTest::newRow("65536") << 65536;
}

void TestPageCodec::pageRoundTripsInPlace()
{
    QFETCH(int, pageSize);
    QByteArray page(pageSize, '\0');
    for (int i = 0; i < pageSize; ++i)
        page[i] = char(i * 7);
    // Shares its buffer with page until the non-const page.data() below detaches it. Taking the
    // raw pointer before this copy would let encipher change both.
    const QByteArray original = page;
    const QByteArray password("wuptracHN");
    const PageCodec::Key key = PageCodec::deriveKey(password.constData(), password.size());
    PageCodec codec;
    auto *data = reinterpret_cast<unsigned char *>(page.data());
    QVERIFY(codec.encipher(key, 3, data, pageSize));
    QVERIFY(page != original);
    QCOMPARE(page.size(), original.size());
    QVERIFY(codec.decipher(key, 3, data, pageSize));
    QCOMPARE(page, original);
}

QTEST_GUILESS_MAIN(TestPageCodec)
#include "tst_pagecodec.moc"
