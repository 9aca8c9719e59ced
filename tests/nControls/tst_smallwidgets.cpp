/*
 * Shows small nControls widgets in real windows, sends them clicks and keys, and checks their
 * signals, geometry or rendered pixels. Fixtures at the top build a table with a checkable header
 * and plain one-colour pictures, so that a single sampled pixel tells which picture is drawn.
 * Modal previews block in exec(), so the code that inspects and closes them is handed to
 * whenRunning first and its findings are compared after exec() returns. Changes that settle over
 * time are polled with QTRY macros, whose timeouts are upper limits and not expected durations.
 */
#include "NControlsTestSupport.h"

#include "nControls/ImageViewLabel.h"
#include "nControls/NCheckBoxHeaderView.h"
#include "nControls/NComboBox.h"
#include "nControls/NMenu.h"
#include "nControls/NPreviewDialog.h"
#include "nControls/PictureBox.h"

#include <QAbstractItemView>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Counts paint events on the object it is installed on. It only observes: returning false lets the
// event go on to the widget, which must still paint itself.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A three-column table whose header carries the check box in column 0.
NCheckBoxHeaderView *checkHeaderTable(QTableView &table, QStandardItemModel &model)
{
    model.setHorizontalHeaderLabels({QString(), QStringLiteral("姓名"), QStringLiteral("编号")});
    // The table is the parent and so owns the header; callers must not delete the returned pointer
    // or use it after the table is gone. They declare the model before the table, so that the
    // model is destroyed last.
    auto *header = new NCheckBoxHeaderView(0, Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    table.resize(400, 200);
    table.show();
    return header;
}

// The file name's suffix selects the format. The callers use PNG, which is lossless, so an exact
// colour comparison holds after loading.
QString solidPicture(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(256, 145, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    // QFAIL cannot be used here because it expands to a plain return and this function returns a
    // value. qFail only records the failure, so the path is still returned and the caller runs on.
    if (!image.save(path))
        QTest::qFail(qPrintable(QStringLiteral("picture not saved: ") + path), __FILE__, __LINE__);
    return path;
}

} // namespace

class TestSmallWidgets : public QObject {
    Q_OBJECT

private slots:
    // Once for the whole class is enough, since no test here switches the language.
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }

    void headerBoxToggles();
    void headerBoxDrawnInItsCorner();
    void comboPopupStandsOut();
    void menuLook();
    void carouselDots();
    void carouselAdvancesAndWraps();
    void carouselEmptyListDrawsNothing();
    void previewPlacesImage_data();
    void previewPlacesImage();
    void previewCloses_data();
    void previewCloses();
    void previewImageSetLateWaitsForResize();
    void pictureBoxImages();
    void pictureBoxModes_data();
    void pictureBoxModes();
};

// Only a click in the check box column toggles and signals. The two clicks there give true and
// then false, which leaves the box unchecked for the setChecked step.
void TestSmallWidgets::headerBoxToggles()
{
    QStandardItemModel model(3, 3);
    QTableView table;
    NCheckBoxHeaderView *header = checkHeaderTable(table, model);
    QSignalSpy spy(header, &NCheckBoxHeaderView::checkStausChange);
    const int y = header->height() / 2;
    // Five pixels into section 1 is just past the column boundary, so this also catches a hit area
    // that reaches too far right.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(1) + 5, y));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!header->checked());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // A programmatic change updates the state but emits nothing: the count stays at the 2 from the
    // clicks. Code that sets the box from a signal handler depends on this to avoid a loop.
    header->setChecked(true);
    QVERIFY(header->checked());
    QCOMPARE(spy.count(), 2);
}

// Compares the unchecked and checked renderings pixel by pixel. A difference is required somewhere
// inside the box rectangle and forbidden outside it, so toggling must not disturb the labels or
// other sections.
void TestSmallWidgets::headerBoxDrawnInItsCorner()
{
    QStandardItemModel model(3, 3);
    QTableView table;
    NCheckBoxHeaderView *header = checkHeaderTable(table, model);
    // The box covers y 5 to 25, so the header needs at least 26 rows to show it whole; 32 leaves
    // some room.
    header->setMinimumHeight(32);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QImage off = header->viewport()->grab().toImage();
    header->setChecked(true);
    const QImage on = header->viewport()->grab().toImage();
    saveTestPicture(&table, QStringLiteral("NCheckBoxHeaderView"));
    QCOMPARE(off.size(), on.size());
    const QRect box(3, 5, 21, 21);
    bool changedInside = false;
    for (int y = 0; y < off.height(); ++y) {
        for (int x = 0; x < off.width(); ++x) {
            const bool differs = off.pixel(x, y) != on.pixel(x, y);
            if (box.contains(x, y))
                changedInside |= differs;
            else
                QVERIFY2(!differs, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(changedInside);
}

// Opens a plain QComboBox and an NComboBox at the same place with the same items, and checks the
// second popup relative to the first. Comparing the two keeps the expected numbers independent of
// the platform style's own popup size.
void TestSmallWidgets::comboPopupStandsOut()
{
    QWidget window;
    window.resize(400, 300);
    auto *plain = new QComboBox(&window);
    auto *styled = new NComboBox(&window);
    for (QComboBox *box : {plain, static_cast<QComboBox *>(styled)}) {
        box->addItems({QStringLiteral("姓名"), QStringLiteral("编号"), QStringLiteral("电话")});
        box->setGeometry(50, 50, 200, 30);
        // A combo box does not take ownership of its delegate, so the box is also made its parent.
        box->setItemDelegate(new QStyledItemDelegate(box)); // same rows in both lists
    }
    // The same list inside: only the widening differs.
    plain->view()->parentWidget()->setStyleSheet(
        QStringLiteral("margin-top:1px;background-color:white;"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    // Installed before the popup opens, so that its first paint is counted too.
    styled->view()->installEventFilter(&counter);

    plain->showPopup();
    const QRect plainPopup = plain->view()->parentWidget()->geometry();
    // Closed before the other popup opens, since both lists would occupy the same spot. The
    // geometry has already been copied.
    plain->hidePopup();
    styled->showPopup();
    QWidget *container = styled->view()->parentWidget();
    const QRect styledPopup = container->geometry();
    // Two pixels more on the left and four more in width leave two extra on the right, so the
    // popup is widened evenly.
    QCOMPARE(styledPopup.x(), plainPopup.x() - 2);
    QCOMPARE(styledPopup.width(), plainPopup.width() + 4);
    QCOMPARE(styledPopup.height(), plainPopup.height() + 2);
    QVERIFY(container->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(container->windowFlags() & Qt::NoDropShadowWindowHint);
    QVERIFY(container->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(qobject_cast<QStyledItemDelegate *>(styled->itemDelegate()));
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0,
                             30000); // paints still reach the view after the outline
    QTest::qWait(100);
    saveTestPicture(container, QStringLiteral("NComboBox_popup"));
    styled->hidePopup();
}

// Checks the settings made by the constructor before anything is shown. A shadow with no offset
// spreads evenly around the menu, and the frameless, translucent window without a system shadow
// leaves only this one visible.
void TestSmallWidgets::menuLook()
{
    NMenu menu;
    QCOMPARE(menu.styleSheet(), QStringLiteral("margin:4px;"));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(menu.graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 4.0);
    QCOMPARE(shadow->offset(), QPointF(0, 0));
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 255));
    QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(menu.windowFlags() & Qt::NoDropShadowWindowHint);
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));

    menu.addAction(QStringLiteral("修改密码"));
    menu.addAction(QStringLiteral("修改签名"));
    // popup() returns at once, whereas exec() would block here until the menu closed.
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    saveTestPicture(&menu, QStringLiteral("NMenu"));
    menu.hide();
}

void TestSmallWidgets::carouselDots()
{
    // Declared before the label, so the picture files exist for as long as the label does.
    QTemporaryDir dir;
    ImageViewLabel label;
    label.resize(256, 145);
    label.setImageList({{solidPicture(dir, "a.png", Qt::red), QStringLiteral("ZR774")},
                        {solidPicture(dir, "b.png", Qt::blue), QStringLiteral("ZR770")},
                        {solidPicture(dir, "c.png", Qt::green), QStringLiteral("ZR000")}});
    label.show();
    const QList<QPushButton *> dots = label.findChildren<QPushButton *>();
    QCOMPARE(dots.size(), 3);
    // The wide dot marks the current picture: 24 pixels against 6 for the others.
    QCOMPARE(dots[0]->width(), 24);
    QCOMPARE(dots[1]->width(), 6);
    QCOMPARE(dots[2]->height(), 6);
    QCOMPARE(dots[0]->parentWidget()->objectName(), QStringLiteral("horizontalLayoutWidget"));
    // The strip is inset by 12 pixels on both sides, giving a width of 232, and starts at y 127,
    // so it ends 12 pixels above the bottom edge.
    QCOMPARE(dots[0]->parentWidget()->geometry(), QRect(12, 145 - 18, 256 - 24, 6));

    QTest::mouseClick(dots[0], Qt::LeftButton); // the current dot: nothing happens
    QCOMPARE(label.current(), 0);
    QTest::mouseClick(dots[2], Qt::LeftButton);
    QCOMPARE(label.current(), 2);
    // current() changes with the click, but the dot widths and the picture may take time to
    // follow, so these are polled.
    QTRY_COMPARE_WITH_TIMEOUT(dots[2]->width(), 24, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dots[0]->width(), 6, 10000);
    // The sampled point lies well above the dot strip, so only the picture can colour it. Each
    // retry grabs the label afresh.
    QTRY_COMPARE_WITH_TIMEOUT(label.grab().toImage().pixelColor(128, 40), QColor(Qt::green), 10000);
    saveTestPicture(&label, QStringLiteral("ImageViewLabel"));
}

// Two pictures are the shortest list that shows both steps: 0 to 1 is the advance and 1 back to 0
// is the wrap. Nothing is clicked, so the label has to move by itself.
void TestSmallWidgets::carouselAdvancesAndWraps()
{
    QTemporaryDir dir;
    ImageViewLabel label;
    label.resize(256, 145);
    label.setImageList({{solidPicture(dir, "a.png", Qt::red), QStringLiteral("ZR774")},
                        {solidPicture(dir, "b.png", Qt::blue), QStringLiteral("ZR770")}});
    label.show();
    QTRY_COMPARE_WITH_TIMEOUT(label.current(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(label.current(), 0, 20000); // wraps to the first
}

void TestSmallWidgets::carouselEmptyListDrawsNothing()
{
    ImageViewLabel label;
    label.resize(256, 145);
    label.setImageList({});
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QTest::qWait(2500); // a timer tick with nothing to show
    QCOMPARE(label.current(), 0);
    // grab() paints at once, so drawing with no pictures is exercised here and not left to a later
    // event. The test passes by getting through it.
    label.grab();
    ImageViewLabel missing;
    missing.resize(256, 145);
    // The other empty case: the list has an entry, but its file cannot be loaded.
    missing.setImageList({{QStringLiteral("/no/such/picture.png"), QStringLiteral("ZR774")}});
    missing.show();
    missing.grab();
}

// The window is 1000 x 800 and the margin is taken off every side. The page has 960 x 760 to fill:
// height limits it, 1050 * 760 / 1485 gives 537, and (1000 - 537) / 2 gives x 231. The kept chart
// stays 400 x 300 and is centred. The enlarged one has 880 x 680: width limits it, the height
// becomes 660, and y is (800 - 660) / 2 = 70.
void TestSmallWidgets::previewPlacesImage_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("keepSize");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("report page") << QSize(1050, 1485) << 20 << false << QRect(231, 20, 537, 760);
    QTest::newRow("chart kept") << QSize(400, 300) << 60 << true << QRect(300, 250, 400, 300);
    QTest::newRow("chart enlarged") << QSize(400, 300) << 60 << false << QRect(60, 70, 880, 660);
}

void TestSmallWidgets::previewPlacesImage()
{
    QFETCH(QSize, image);
    QFETCH(int, margin);
    QFETCH(bool, keepSize);
    StandInMainWindow window(QSize(1000, 800));
    window.show();
    // The dialog is asked for by a child widget but must attach itself to the main window, or it
    // would cover only the child's area.
    QWidget asker(&window);
    NPreviewDialog preview(margin, keepSize, &asker);
    QCOMPARE(preview.parentWidget(), static_cast<QWidget *>(&window));
    QCOMPARE(preview.geometry(), QRect(0, 0, 1000, 800));
    QImage picture(image, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the picture is handed over.
    QPainter(&picture).fillRect(picture.rect().adjusted(20, 20, -20, -20), QColor("#178FBD"));
    preview.setImage(picture);
    QRect shown;
    // Only copies the area and closes the dialog. A failing check in here would return from the
    // lambda before accept(), and exec() would not come back.
    whenRunning([&] {
        shown = preview.imageArea();
        // Margin 20 belongs to one row only, so the picture is saved once.
        if (margin == 20)
            saveTestPicture(&window, QStringLiteral("NPreviewDialog"));
        preview.accept();
    });
    preview.exec();
    QTEST(shown, "expected");
}

// Each row uses one input, and 0 marks the other as unused. A key of 0 makes the test click the
// mouse instead.
void TestSmallWidgets::previewCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("button");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("any key") << int(Qt::Key_A) << 0;
    QTest::newRow("left release") << 0 << int(Qt::LeftButton);
    QTest::newRow("right release") << 0 << int(Qt::RightButton);
}

void TestSmallWidgets::previewCloses()
{
    QFETCH(int, key);
    QFETCH(int, button);
    StandInMainWindow window(QSize(1000, 800));
    window.show();
    NPreviewDialog preview(20, false, nullptr);
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    preview.setImage(picture);
    whenRunning([&] {
        if (key)
            QTest::keyClick(&preview, Qt::Key(key));
        else
            QTest::mouseClick(&preview, Qt::MouseButton(button), {}, QPoint(10, 10));
    });
    preview.exec();
    QVERIFY(!preview.isVisible());
}

// An image set while the dialog is already visible does not move the image area; the next resize
// does. With margin 20, a 999 x 800 dialog leaves 959 x 760, and the 4:3 image becomes 959 x 719.
void TestSmallWidgets::previewImageSetLateWaitsForResize()
{
    StandInMainWindow window(QSize(1000, 800));
    window.show();
    NPreviewDialog preview(20, false, nullptr);
    preview.show();
    const QRect before = preview.imageArea();
    // The pixels stay uninitialised because only the image size matters here.
    preview.setImage(QImage(400, 300, QImage::Format_RGB32));
    QCOMPARE(preview.imageArea(), before);
    preview.resize(999, 800);
    QCOMPARE(preview.imageArea().size(), QSize(400, 300).scaled(959, 760, Qt::KeepAspectRatio));
}

void TestSmallWidgets::pictureBoxImages()
{
    PictureBox box;
    box.resize(200, 100);
    QVERIFY(!box.setImage(QImage(QStringLiteral("/no/such/picture.png"))));
    // A rejected null image must not change the scale either, so the 2.0 passed with it is dropped
    // and the scale stays 1.0.
    QVERIFY(!box.setImage(QImage(), 2.0));
    QCOMPARE(box.drawingScale(), 1.0);
    box.show();
    box.grab(); // no picture: background and outline only

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The scale is limited to 0.01 to 100 rather than refused: 1000 becomes 100 and 0 becomes
    // 0.01, and setImage still returns true.
    QVERIFY(box.setImage(picture, 1000));
    QCOMPARE(box.drawingScale(), 100.0);
    QVERIFY(box.setImage(picture, 0));
    QCOMPARE(box.drawingScale(), 0.01);
    // Without a scale argument the scale returns to 1.0; the previous 0.01 is not kept.
    QVERIFY(box.setImage(picture));
    QCOMPARE(box.drawingScale(), 1.0);
}

// The box is 200 x 120 and the picture 40 x 20. Centred, it covers x 80 to 119 and y 50 to 69.
// Zoomed, the factor is min(200 / 40, 120 / 20) = 5, so it fills 200 x 100 with white bands of 10
// rows above and below. The point (100, 90) is therefore red only when zoomed. A red point of (-1,
// -1) means that no picture is expected.
void TestSmallWidgets::pictureBoxModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("red");   // a pixel inside the picture
    QTest::addColumn<QPoint>("white"); // a pixel of the background
    QTest::newRow("fixed size") << 0 << QPoint(10, 10) << QPoint(150, 80);
    QTest::newRow("fixed size centred") << 1 << QPoint(100, 60) << QPoint(10, 10);
    QTest::newRow("zoom to fit") << 2 << QPoint(100, 90) << QPoint(100, 5);
    QTest::newRow("unknown mode draws no picture") << 7 << QPoint(-1, -1) << QPoint(100, 50);
}

void TestSmallWidgets::pictureBoxModes()
{
    QFETCH(int, mode);
    QFETCH(QPoint, red);
    QFETCH(QPoint, white);
    PictureBox box;
    box.resize(200, 120);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    box.setMode(mode);
    QVERIFY(box.setImage(picture));
    const QImage shown = box.grab().toImage();
    if (red.x() >= 0)
        QCOMPARE(shown.pixelColor(red), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(white), QColor(Qt::white));

    // In this mode the widget takes the picture's size times the scale, both when the mode is set
    // and when an image arrives: 40 x 20 at 2.5 gives 100 x 50.
    box.setMode(PictureBox::SizeToPicture);
    QCOMPARE(box.size(), QSize(40, 20));
    QVERIFY(box.setImage(picture, 2.5));
    QCOMPARE(box.size(), QSize(100, 50));
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
