/*
 * Draws signatures with synthetic mouse events and judges the result by the strokes on the canvas
 * and by the alpha of single pixels in the rendered picture. Events go straight to the viewport of
 * the designer's view, from there to the scene and its canvas, and renderPicture() turns the
 * outcome into a 384 x 144 image. View, scene and picture share one coordinate system, so a point
 * used for drawing can be looked up unchanged in the image. Later tests follow the picture into
 * the saved file and onto the report.
 */
#include "nControls/NControlsTestSupport.h"
#include "reports/NAudiometerReportInfo.h"
#include "users/NESignDesign.h"
#include "users/NGraphicsScene.h"
#include "users/SignatureFile.h"
#include "users/TestStation.h"
#include "users/WbCanvasItem.h"
#include "users/WbLineVector.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the designer's view with the mouse as an operator would.
struct Designer {
    // startDesign() opens the drawing mode, which gives the scene the canvas that strokes() reads.
    // The wait lets the window appear before positions in it are used.
    Designer()
    {
        page.startDesign();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    QWidget *viewport() { return page.findChild<QGraphicsView *>("graphicsView")->viewport(); }
    // Fills in the two button values as Qt does for real events. In a left-button stroke the press
    // has button Left and held Left, the move has button none and held Left, and the release has
    // button Left and held none. A move sent with NoButton is therefore plain hovering.
    void send(QEvent::Type type, const QPoint &at, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    // Presses at the first point, moves through the rest and releases at the last. A single point
    // gives a press and a release with no move between them; an empty list is not allowed, as
    // first() needs an element.
    void stroke(const QVector<QPoint> &points, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, points.first(), button);
        for (const QPoint &p : points.mid(1))
            send(QEvent::MouseMove, p, button);
        send(QEvent::MouseButtonRelease, points.last(), button);
        // No event loop runs between the steps of a test, so objects given to deleteLater() would
        // linger. Handling those deletions here lets strokes() and the rendering see the final
        // state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Divides the way into equal steps, multiplying before dividing so that rounding does not add
    // up. From (40,70) to (300,70) in 20 steps the points lie 13 pixels apart: 40, 53, 66 and so
    // on up to 300. steps must not be 0.
    void line(QPoint from, QPoint to, int steps = 20)
    {
        QVector<QPoint> points;
        for (int i = 0; i <= steps; ++i)
            points.append(from + (to - from) * i / steps);
        // The smoothing stops at the last midpoint: linger on the end point.
        points.append(to);
        stroke(points);
    }
    void click(const char *button)
    {
        QTest::mouseClick(page.findChild<QPushButton *>(button), Qt::LeftButton);
    }
    // Valid in drawing mode only: once the scene shows a picture, drawingCanvas() is null.
    QList<WbLineVector *> strokes() { return page.scene()->drawingCanvas()->strokeItems(); }
    NESignDesign page;
};

// 0 is fully transparent and 255 fully opaque. The tests take a value above 200 as ink, so a
// slightly soft pixel still counts.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Looks at alpha alone and ignores colour, so black ink and a transparent black background are
// told apart.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

class TestSignature : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }

    void strokeLeavesTransparentPictureWithInk()
    {
        Designer d;
        d.line({40, 70}, {300, 70});
        QCOMPARE(d.strokes().size(), 1);
        const QImage picture = d.page.renderPicture();
        QCOMPARE(picture.size(), QSize(384, 144));
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        auto *view = d.page.findChild<QGraphicsView *>("graphicsView");
        // Proves that view and scene positions are the same, which is what allows the pixel checks
        // below to use the coordinates the stroke was drawn with.
        QCOMPARE(view->mapToScene(QPoint(150, 70)), QPointF(150, 70));
        QVERIFY(alphaAt(picture, 150, 70) > 200);
        QCOMPARE(alphaAt(picture, 150, 100), 0);
        QCOMPARE(alphaAt(picture, 10, 10), 0);
        saveTestPicture(&d.page, QStringLiteral("signature-designer-zh"));
    }

    void rightButtonDrawsLikeLeft()
    {
        Designer d;
        d.stroke({{40, 40}, {80, 40}, {120, 40}, {120, 40}}, Qt::RightButton);
        QCOMPARE(d.strokes().size(), 1);
        QVERIFY(alphaAt(d.page.renderPicture(), 80, 40) > 200);
    }

    // The press creates a stroke item, but without a move its outline stays empty. The item is
    // counted, yet nothing of it reaches the picture.
    void penClickWithoutMovingLeavesNoMark()
    {
        Designer d;
        d.stroke({{100, 60}});
        QCOMPARE(d.strokes().size(), 1);
        QVERIFY(d.strokes().first()->outline().isEmpty());
        QVERIFY(isBlank(d.page.renderPicture()));
    }

    void movingWithoutButtonChangesNothing()
    {
        Designer d;
        d.send(QEvent::MouseMove, {50, 50}, Qt::NoButton);
        d.send(QEvent::MouseMove, {150, 50}, Qt::NoButton);
        QVERIFY(d.strokes().isEmpty());
        QVERIFY(isBlank(d.page.renderPicture()));
    }

    void rubberSplitsCrossedStroke()
    {
        Designer d;
        d.line({20, 70}, {340, 70});
        d.click("btnRubber");
        QCOMPARE(d.page.scene()->drawingCanvas()->toolMode(), int(WbCanvasItem::Rubber));
        d.line({180, 20}, {180, 120});
        // Still one item: the rubber cuts the gap out of the existing stroke's outline and leaves
        // no stroke of its own, although it is driven by the same line() helper.
        QCOMPARE(d.strokes().size(), 1);
        const QImage picture = d.page.renderPicture();
        QVERIFY(alphaAt(picture, 60, 70) > 200);
        QVERIFY(alphaAt(picture, 300, 70) > 200);
        QCOMPARE(alphaAt(picture, 180, 70), 0);
        // Two separate parts are left in the one item.
        const QPainterPath left = d.strokes().first()->outline();
        QVERIFY(left.contains(QPointF(60, 70)) && left.contains(QPointF(300, 70)));
        QVERIFY(!left.contains(QPointF(180, 70)));
    }

    // The rubber passes the 10-pixel stroke by 10 pixels on the left and 15 on the right. With
    // nothing left of the outline, the item itself has to go and not remain as an empty stroke.
    void rubberCoveringWholeStrokeDeletesIt()
    {
        Designer d;
        d.line({100, 70}, {110, 70}, 4);
        QCOMPARE(d.strokes().size(), 1);
        d.click("btnRubber");
        d.line({90, 70}, {125, 70}, 10);
        QVERIFY(d.strokes().isEmpty());
        QVERIFY(isBlank(d.page.renderPicture()));
    }

    // Unlike the pen, the rubber works without moving. After a click at x = 200 the ink at 190 is
    // gone and the ink at 170 remains, so it reaches at least 10 but less than 30 pixels to that
    // side.
    void rubberClickErasesDot()
    {
        Designer d;
        d.line({20, 70}, {340, 70});
        d.click("btnRubber");
        d.stroke({{200, 70}});
        const QImage picture = d.page.renderPicture();
        QCOMPARE(alphaAt(picture, 200, 70), 0);
        QCOMPARE(alphaAt(picture, 190, 70), 0);
        QVERIFY(alphaAt(picture, 170, 70) > 200);
    }

    void clearRemovesEveryStrokeAndDrawingGoesOn()
    {
        Designer d;
        d.line({20, 40}, {200, 40});
        d.line({20, 90}, {200, 90});
        QCOMPARE(d.strokes().size(), 2);
        d.click("btnClear");
        QVERIFY(d.strokes().isEmpty());
        // Draws without pressing the pen button again. A count of 1 shows that the canvas still
        // takes strokes and that the two cleared ones have not come back.
        d.line({20, 60}, {200, 60});
        QCOMPARE(d.strokes().size(), 1);
    }

    // The same wheel event is ignored while a canvas is there and zooms once a picture is shown.
    // showPicture() removes the canvas, so at any time the scene is in one mode or the other.
    void wheelZoomsOnlyInPictureMode()
    {
        NGraphicsScene scene(QSizeF(446, 291));
        scene.newCanvas();
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setDelta(120);
        QCoreApplication::sendEvent(&scene, &wheel);
        QCOMPARE(scene.drawingCanvas()->scale(), 1.0);

        QPixmap picture(50, 20);
        picture.fill(Qt::black);
        scene.showPicture(picture);
        QVERIFY(!scene.drawingCanvas());
        QCoreApplication::sendEvent(&scene, &wheel);
        QCOMPARE(scene.picture()->scale(), 1.1);
        // Only the sign of the delta counts: -1 takes off as much as 120 adds. The steps are
        // added, not multiplied: 1.1 - 0.1 - 0.1 = 0.9, whereas two factors of 0.9 would give
        // 0.891. The tolerance covers floating-point rounding.
        wheel.setDelta(-1);
        QCoreApplication::sendEvent(&scene, &wheel);
        QCoreApplication::sendEvent(&scene, &wheel);
        QVERIFY(qAbs(scene.picture()->scale() - 0.9) < 1e-9);
    }

    // The designer draws on the picture's own 384 x 144, not on the smaller
    // viewport inside the view's outline.
    void designerShowsThePictureSize()
    {
        NESignDesign page;
        page.startDesign();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *view = page.findChild<QGraphicsView *>("graphicsView");
        QCOMPARE(view->size(), QSize(384, 144));
        QCOMPARE(view->sceneRect(), QRectF(0, 0, 384, 144));
        // What the operator sees starts at the picture's origin.
        QCOMPARE(view->mapToScene(QPoint(0, 0)), QPointF(0, 0));
    }

    void pictureFollowsDrag()
    {
        NESignDesign page;
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        page.editPicture(picture);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Editing an existing picture only moves it, so the pen is not on offer.
        QVERIFY(page.findChild<QPushButton *>("btnPen")->isHidden());
        QWidget *viewport = page.findChild<QGraphicsView *>("graphicsView")->viewport();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        // A drag that starts outside the picture moves it all the same.
        send(QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton);
        send(QEvent::MouseMove, {230, 110}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {230, 110}, Qt::NoButton);
        // The picture starts at the origin and follows the distance of the drag, not the mouse
        // position: 230 - 200 = 30 and 110 - 100 = 10.
        QCOMPARE(page.scene()->picture()->pos(), QPointF(30, 10));
    }

    // Editing a signature and confirming without moving it gives back the
    // very same picture, however often it is done.
    void editingWithoutMovingKeepsPicture()
    {
        QImage original(384, 144, QImage::Format_ARGB32);
        // A new QImage has undefined content, so it is made fully transparent first.
        original.fill(0);
        // Puts a black 6 x 6 block in the top left corner and its mirror image in the bottom
        // right. For x = y = 5 the pixels are (5,5) and (378,138). A shift in either direction
        // pushes one of the outer corners off the picture.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                original.setPixel(x, y, qRgba(0, 0, 0, 255));
                original.setPixel(383 - x, 143 - y, qRgba(0, 0, 0, 255));
            }
        QImage current = original;
        // Each round edits the result of the one before on a new page, so even a small shift or
        // rescaling would add up.
        for (int round = 0; round < 3; ++round) {
            NESignDesign page;
            page.editPicture(current);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            current = page.renderPicture();
        }
        QCOMPARE(current.size(), original.size());
        QCOMPARE(alphaAt(current, 0, 0), 255);
        QCOMPARE(alphaAt(current, 383, 143), 255);
        // The first pixel diagonally outside the block: ink here would mean that the picture had
        // moved or been blurred.
        QCOMPARE(alphaAt(current, 6, 6), 0);
    }

    // The file as any other program reads it: size, transparency, ink.
    void savedSignatureReadsBackWithIndependentReader()
    {
        TestStation station;
        Designer d;
        d.line({40, 70}, {300, 70});
        QVERIFY(SignatureFile::save(QStringLiteral("doc"), d.page.renderPicture()));
        const QString file = SignatureFile::path(QStringLiteral("doc"));
        QVERIFY(file.startsWith(AppGlobals::configDir));
        // Needs Python with the Pillow library at this path. If it cannot run, waitForFinished()
        // fails; if the import fails, nothing is printed and the count of five values does not
        // match.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys\nfrom PIL import Image\n"
                                     "im = Image.open(sys.argv[1])\n"
                                     "print(im.size[0], im.size[1], im.mode,"
                                     " im.getpixel((10, 10))[3], im.getpixel((150, 70))[3])"),
                      file});
        QVERIFY(python.waitForFinished(30000));
        const QStringList seen =
            QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        // Checked before at(4) is used. The five values are width, height, mode and the alpha at
        // (10,10) and (150,70), for example "384 144 RGBA 0 255".
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.mid(0, 4), QStringList({"384", "144", "RGBA", "0"}));
        QVERIFY(seen.at(4).toInt() > 200);
    }

    // What the operator drew is what the report's information block signs with.
    void drawnSignatureAppearsOnReport()
    {
        TestStation station;
        NAudiometerReportInfo block;
        block.setTestDoctor(1, QStringLiteral("测试医师"));
        block.setTestInfo("T1", QString(), QString(), "doc", "Dr. Wang");
        QVERIFY(block.signatureRect().isNull());
        Designer d;
        d.line({40, 70}, {300, 70});
        QVERIFY(SignatureFile::save(QStringLiteral("doc"), d.page.renderPicture()));
        // The block looks for the signature when the test information is set, so the call is
        // repeated after saving the file and again after removing it.
        block.setTestInfo("T1", QString(), QString(), "doc", "Dr. Wang");
        QVERIFY(!block.signatureRect().isNull());
        // An account removed later takes its signature with it.
        QVERIFY(SignatureFile::remove(QStringLiteral("doc")));
        block.setTestInfo("T1", QString(), QString(), "doc", "Dr. Wang");
        QVERIFY(block.signatureRect().isNull());
    }
};

QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
