// The document a report head's text is laid out in, on its own: whatever
// the text names and however Qt asks for it (a picture in the text, a table's
// background, a resource asked for by name), only a regular file in an
// offered format within the limit is decoded, each file once, at the size
// it is drawn.

#include "common/PictureCheckedDocument.h"

#include "common/HostilePictures.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

QSize sizeOf(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(resource).size();
    return qvariant_cast<QImage>(resource).size();
}

bool isNothing(const QVariant &resource)
{
    const QImage picture = qvariant_cast<QImage>(resource);
    return picture.size() == QSize(1, 1) && qAlpha(picture.pixel(0, 0)) == 0;
}

qint64 cacheKeyOf(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(resource).cacheKey();
    return qvariant_cast<QImage>(resource).cacheKey();
}

} // namespace

class TestPictureCheckedDocument : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString fifo;

    QString file(const QString &name) const { return dir.filePath(name); }
    QString url(const QString &name) const { return QUrl::fromLocalFile(file(name)).toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        fifo = file(QStringLiteral("fifo.png"));
        QVERIFY(HostilePictures::makeFifo(fifo));
        // Real pictures a plain reader decodes: one at the limit, one over.
        QVERIFY(HostilePictures::writeMono(file(QStringLiteral("over.png")), 4097, 4096));
        QVERIFY(HostilePictures::writeMono(file(QStringLiteral("half.png")), 4096, 2048));
        QVERIFY(HostilePictures::writeMono(file(QStringLiteral("half2.png")), 2048, 4096));
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("small.png")), 30, 20,
                                            qRgb(0, 0, 255)));
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("dot.png")), 1, 1, qRgb(0, 0, 255)));
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("wide.png")), 300, 200,
                                            qRgb(0, 128, 0)));
        QVERIFY(HostilePictures::writeBytes(file(QStringLiteral("names-over.svg")),
                                            HostilePictures::svgNaming(url("over.png"))));
        QFile over(file(QStringLiteral("over.png")));
        QVERIFY(over.open(QIODevice::ReadOnly));
        QVERIFY(HostilePictures::writeBytes(
            file(QStringLiteral("names-data.svg")),
            HostilePictures::svgNaming(QStringLiteral("data:image/png;base64,")
                                       + QString::fromLatin1(over.readAll().toBase64()))));
        QVERIFY(HostilePictures::writeBytes(file(QStringLiteral("gif.png")),
                                            HostilePictures::gifPixel()));
        QVERIFY(HostilePictures::writeBytes(file(QStringLiteral("text.png")), "no picture\n"));
    }

    // Asked for a picture by name, as Qt's layout and its parser of
    // backgrounds ask, the loader decodes only what passes; anything else
    // is one transparent pixel, so Qt never loads the file itself.
    void loaderDecodesOnlyWhatPasses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("small picture") << "small.png" << QSize(30, 20);
        QTest::newRow("one column over the limit") << "over.png" << QSize();
        QTest::newRow("SVG naming a picture over the limit") << "names-over.svg" << QSize();
        QTest::newRow("SVG naming it in a data URL") << "names-data.svg" << QSize();
        QTest::newRow("GIF") << "gif.png" << QSize();
        QTest::newRow("FIFO") << "fifo.png" << QSize();
        QTest::newRow("folder") << "." << QSize();
        QTest::newRow("text") << "text.png" << QSize();
        QTest::newRow("missing") << "missing.png" << QSize();
    }
    void loaderDecodesOnlyWhatPasses()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString named = url(name);
        QVariant asked, background;
        // In a thread of its own, so that a reader waiting on the FIFO fails
        // the row instead of hanging the test.
        QVERIFY2(HostilePictures::endsWithoutWaitingOn(fifo,
                                                      [&] {
                                                          PictureCheckedDocument document;
                                                          asked = document.resource(
                                                              QTextDocument::ImageResource,
                                                              QUrl(named));
                                                          PictureCheckedDocument table;
                                                          table.setHtml(QStringLiteral(
                                                              "<table background=\"%1\"><tr>"
                                                              "<td>x</td></tr></table>")
                                                                            .arg(named));
                                                          background = table.resource(
                                                              QTextDocument::ImageResource,
                                                              QUrl(named));
                                                      }),
                 "the loader waited on the FIFO");
        for (const QVariant &resource : {asked, background}) {
            if (size.isValid())
                QCOMPARE(sizeOf(resource), size);
            else
                QVERIFY2(isNothing(resource), qPrintable(QStringLiteral("%1x%2").arg(
                                                  sizeOf(resource).width()).arg(sizeOf(resource).height())));
        }
    }

    // A text's pictures are checked before Qt lays them out; those refused
    // (no picture the station reads, over the limit, no regular file) are
    // taken out of the text, a file that is missing drawn as nothing.
    void textPicturesAreCheckedBeforeTheLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("small picture") << "small.png" << 0;
        QTest::newRow("over the limit") << "over.png" << 1;
        QTest::newRow("SVG naming a picture over the limit") << "names-over.svg" << 1;
        QTest::newRow("GIF") << "gif.png" << 1;
        QTest::newRow("FIFO") << "fifo.png" << 1;
        QTest::newRow("missing") << "missing.png" << 0;
        QTest::newRow("text") << "text.png" << 1;
    }
    void textPicturesAreCheckedBeforeTheLayout()
    {
        QFETCH(QString, name);
        QFETCH(int, leftOut);
        const QString html = QStringLiteral("<p>医院<img src=\"%1\">报告</p>").arg(url(name));
        int takenOut = -1;
        QVariant drawn;
        QSizeF laidOut;
        QVERIFY2(HostilePictures::endsWithoutWaitingOn(fifo,
                                                      [&] {
                                                          PictureCheckedDocument document;
                                                          document.setHtml(html);
                                                          laidOut = document.size();
                                                          drawn = document.resource(
                                                              QTextDocument::ImageResource,
                                                              QUrl(url(name)));
                                                          takenOut = document.leaveOutLargePictures();
                                                      }),
                 "the layout waited on the FIFO");
        QCOMPARE(takenOut, leftOut);
        if (name == QLatin1String("small.png"))
            QCOMPARE(sizeOf(drawn), QSize(30, 20));
        else
            QVERIFY(isNothing(drawn));
        QVERIFY(laidOut.height() < 100);
    }

    // One file named many ways is decoded once: every name draws the same
    // pixels.
    void eachFileIsDecodedOnce()
    {
        QTextEdit edit;
        auto *document = new PictureCheckedDocument(&edit);
        edit.setDocument(document);
        const QStringList names = {url("wide.png") + QStringLiteral("?1"),
                                   url("wide.png") + QStringLiteral("?2"),
                                   url("wide.png") + QStringLiteral("#3"), file("wide.png")};
        QString html = QStringLiteral("<p>");
        for (const QString &name : names)
            html += QStringLiteral("<img src=\"%1\">").arg(name);
        edit.setHtml(html + QStringLiteral("</p>"));
        QCOMPARE(document->leaveOutLargePictures(), 0);
        const qint64 first = cacheKeyOf(document->resource(QTextDocument::ImageResource, QUrl(names.first())));
        for (const QString &name : names) {
            const QVariant drawn = document->resource(QTextDocument::ImageResource, QUrl(name));
            QCOMPARE(sizeOf(drawn), QSize(300, 200));
            QCOMPARE(cacheKeyOf(drawn), first);
        }
    }

    // A picture is decoded at the size the text draws it, and the text is
    // laid out exactly as with the picture decoded whole.
    void picturesAreDecodedAtTheSizeDrawn_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("own size") << "" << QSize(300, 200);
        QTest::newRow("width and height") << "width=\"100\" height=\"50\"" << QSize(100, 50);
        QTest::newRow("width") << "width=\"100\"" << QSize(100, 67);
        QTest::newRow("height") << "height=\"35\"" << QSize(53, 35);
        QTest::newRow("larger than its own") << "width=\"900\" height=\"10\"" << QSize(300, 10);
        QTest::newRow("width larger than its own") << "width=\"400\"" << QSize(300, 200);
    }
    void picturesAreDecodedAtTheSizeDrawn()
    {
        QFETCH(QString, attributes);
        QFETCH(QSize, decoded);
        const QString html =
            QStringLiteral("<p>a<img src=\"%1\" %2>b</p>").arg(url("wide.png"), attributes);
        PictureCheckedDocument checked;
        checked.setTextWidth(2000);
        checked.setHtml(html);
        const QSizeF laidOut = checked.size();
        QCOMPARE(sizeOf(checked.resource(QTextDocument::ImageResource, QUrl(url("wide.png")))),
                 decoded);
        QTextDocument whole;
        whole.setTextWidth(2000);
        whole.addResource(QTextDocument::ImageResource, QUrl(url("wide.png")),
                          QImage(file("wide.png")));
        whole.setHtml(html);
        QCOMPARE(laidOut, whole.size());
    }

    // Shown in a room (a report head's), a picture wider than the room is
    // decoded and drawn at the room's width, in proportion; one only taller
    // keeps its size (the room cuts it, showing its top at its width).
    void aPictureWiderThanItsRoomIsShownAtItsWidth_data()
    {
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("wider") << QSize(300, 200) << QSize(150, 100);
        QTest::newRow("wider and taller") << QSize(300, 900) << QSize(150, 450);
        QTest::newRow("only taller") << QSize(100, 300) << QSize(100, 300);
        QTest::newRow("as wide, taller") << QSize(150, 450) << QSize(150, 450);
        QTest::newRow("smaller") << QSize(100, 100) << QSize(100, 100);
    }
    void aPictureWiderThanItsRoomIsShownAtItsWidth()
    {
        QFETCH(QSize, own);
        QFETCH(QSize, shown);
        const QString name = QStringLiteral("room-%1x%2.png").arg(own.width()).arg(own.height());
        QVERIFY(HostilePictures::writeSolid(file(name), own.width(), own.height(), qRgb(0, 0, 255)));
        PictureCheckedDocument document;
        document.setRoom(QSize(150, 150));
        document.setHtml(QStringLiteral("<p>a<img src=\"%1\">b</p>").arg(url(name)));
        QCOMPARE(document.leaveOutLargePictures(), 0);
        QCOMPARE(sizeOf(document.resource(QTextDocument::ImageResource, QUrl(url(name)))), shown);
        QVERIFY(document.size().width() < shown.width() + 100);
    }

    // The pictures of one text hold together no more than one picture at
    // the limit: what would go beyond is taken out, in the order named; one
    // file at one size counts once.
    void aTextHoldsAtMostOnePictureAtTheLimit_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("two halves") << QStringList{"half.png", "half2.png"} << 0;
        QTest::newRow("one half twice") << QStringList{"half.png", "half.png", "half2.png"} << 0;
        QTest::newRow("one pixel beyond") << QStringList{"half.png", "half2.png", "dot.png"} << 1;
        QTest::newRow("the one beyond") << QStringList{"dot.png", "half.png", "half2.png"} << 1;
    }
    void aTextHoldsAtMostOnePictureAtTheLimit()
    {
        QFETCH(QStringList, names);
        QFETCH(int, leftOut);
        PictureCheckedDocument document;
        QString html;
        for (const QString &name : names)
            html += QStringLiteral("<img src=\"%1\">").arg(url(name));
        document.setHtml(html);
        QCOMPARE(document.leaveOutLargePictures(), leftOut);
        if (leftOut > 0)
            QVERIFY(!document.toHtml().contains(url(names.last()).toHtmlEscaped()));
        QVERIFY(document.toHtml().contains(url(names.first()).toHtmlEscaped()));
    }
};

QTEST_MAIN(TestPictureCheckedDocument)
#include "tst_picturecheckeddocument.moc"
