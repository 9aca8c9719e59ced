// A report head with files from outside: FIFOs, SVGs and other formats
// named as its logo, picture, text pictures and table backgrounds never make
// it wait or decode them; its pictures are read at the size they are drawn
// and saved whole; its text holds no more than a head can lay out quickly,
// stored or pasted into the head editor.

#include "PasteRoads.h"
#include "PreviewWait.h"
#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/AppGlobals.h"
#include "common/HostilePictures.h"
#include "common/PictureCache.h"
#include "common/PictureCheckedDocument.h"
#include "common/XServerRun.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/NReportHead.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMimeData>
#include <QTextEdit>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Closes every timed notice the moment it shows, counting them, so a test
// of the editor goes on as an operator who dismisses them would.
void closeNoticesAsTheyShow(QTimer *closer, int *notices)
{
    QObject::connect(closer, &QTimer::timeout, [notices] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                ++*notices;
                notice->reject();
            }
    });
    closer->start(20);
}


// Counts every timed notice the moment it is shown, and closes it; a test
// that must see none waits until the editor's miniature has been rebuilt
// after the change (see rebuildPreviewAfterNotices).
class NoticeCounter : public QObject {
public:
    NoticeCounter() { qApp->installEventFilter(this); }
    ~NoticeCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *notice = qobject_cast<NTimedDialog *>(watched);
        if (notice && event->type() == QEvent::Show) {
            ++shown;
            for (QLabel *label : notice->findChildren<QLabel *>())
                texts << (label->toolTip().isEmpty() ? label->text() : label->toolTip());
            QTimer::singleShot(0, notice, &QDialog::reject);
        }
        return false;
    }
};

QString nestedTables(int depth)
{
    QString html = QStringLiteral("听力中心");
    for (int i = 0; i < depth; ++i)
        html = QStringLiteral("<table><tr><td>%1</td></tr></table>").arg(html);
    return html;
}

// Answers the next file dialog as a person would: types the file's path
// into its name field and presses Return.
void chooseFileInDialog(QTimer &watcher, const QString &path)
{
    QObject::connect(&watcher, &QTimer::timeout, [&watcher, path] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                continue;
            watcher.stop();
            name->setFocus();
            QTest::keyClicks(name, path);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
    });
    watcher.start(20);
}

// The colour inside a head box as the head draws it, away from the
// placeholder's caption.
QColor insideOf(NReportHead &head, QTextEdit *box)
{
    const QImage shown = head.grab().toImage();
    return shown.pixelColor(box->geometry().topLeft() + QPoint(20, 20));
}

} // namespace

class TestHeadPictures : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;
    QString fifo;

    QString file(const QString &name) const { return QDir(station->home.path()).filePath(name); }

private slots:
    void init()
    {
        station = std::make_unique<ReportStation>();
        fifo = file(QStringLiteral("fifo.png"));
        QVERIFY(HostilePictures::makeFifo(fifo));
        QVERIFY(HostilePictures::writeMono(file(QStringLiteral("over.png")), 4097, 4096));
        QVERIFY(HostilePictures::writeBytes(
            file(QStringLiteral("names-over.svg")),
            HostilePictures::svgNaming(QUrl::fromLocalFile(file(QStringLiteral("over.png"))).toString())));
        QVERIFY(HostilePictures::writeBytes(file(QStringLiteral("gif.png")),
                                            HostilePictures::gifPixel()));
    }
    void cleanup() { station.reset(); }

    // Named as the logo and the picture, or in the text as a picture or a
    // table's background, a FIFO, a folder, a link to a device, an SVG or a
    // GIF is never waited on nor decoded: the head is composed at once, with
    // its placeholders, and the log names each file and why.
    void headReadsOnlyOfferedPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo.png" << "not a regular file";
        QTest::newRow("folder") << "folder.png" << "not a regular file";
        QTest::newRow("link to a device") << "device.png" << "not a regular file";
        QTest::newRow("SVG naming a picture over the limit")
            << "names-over.svg" << "not a picture the station reads";
        QTest::newRow("GIF") << "gif.png" << "not a picture the station reads";
    }
    void headReadsOnlyOfferedPictures()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = file(name);
        if (name == QLatin1String("folder.png"))
            QVERIFY(QDir().mkpath(path));
        if (name == QLatin1String("device.png"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        for (const char *use : {"report logo", "report head"})
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^%1 picture %2 not used: %3")
                                                        .arg(QLatin1String(use),
                                                             QRegularExpression::escape(path), reason)));
        const QString url = QUrl::fromLocalFile(path).toString();
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), path);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"), path);
        ReportStation::setValue(
            'A', QStringLiteral("Report_Head/Text"),
            QStringLiteral("<p>听力中心<img src=\"%1\"></p><table background=\"%1\"><tr><td>报告</td>"
                           "</tr></table>")
                .arg(url));
        HostilePictures::FifoWatch watch(fifo);
        NReportHead head('A', 0);
        const QColor logo = insideOf(head, head.logoEdit());
        const QColor picture = insideOf(head, head.pictureEdit());
        QVERIFY2(watch.finish(), "the head waited on the FIFO");
        // The grey placeholders, where the SVG would draw its named picture
        // (black) and a decoded picture its own colours.
        for (const QColor &shown : {logo, picture})
            QVERIFY2(shown.lightness() > 96 && shown.lightness() < 160, qPrintable(shown.name()));
        QVERIFY(head.textEdit()->toPlainText().contains(QStringLiteral("听力中心")));
        QVERIFY(head.headHeight() < 600);
    }

    // The head editor's choosers refuse what the head refuses, for its true
    // reason, and never wait.
    void editorChooserReadsOnlyOfferedPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reason");
        QTest::newRow("FIFO") << "fifo.png" << int(PictureFile::Read::NotAFile);
        QTest::newRow("SVG naming a picture over the limit")
            << "names-over.svg" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("GIF") << "gif.png" << int(PictureFile::Read::NotAnImage);
    }
    void editorChooserReadsOnlyOfferedPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, reason);
        PictureFile::Read refused = PictureFile::Read::Ok;
        QImage chosen;
        QVERIFY2(HostilePictures::endsWithoutWaitingOn(
                     fifo, [&] { chosen = NReportHeadEdit::readImageFile(file(name), &refused); }),
                 "the chooser waited on the FIFO");
        QVERIFY(chosen.isNull());
        QCOMPARE(int(refused), reason);
    }

    // Chosen in the head editor as the logo or the picture, a file that is
    // refused is named with its true reason, on the screen and in the log;
    // the head keeps what it had.
    void editorSaysAChosenPictureIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(qRgb(40, 120, 200));
        const QByteArray bomb = HostilePictures::textChunk("zTXt", QByteArray(7900000, 'a'));
        const QString notAPicture = QStringLiteral("不是本系统可以读取的图片");
        const QString costly = QStringLiteral("解码代价过高");
        for (const char *button : {"btnLogoBrowse", "btnPictureBrowse"}) {
            QTest::addRow("TIFF, %s", button) << "tiff.tif" << HostilePictures::tiffPixel() << button
                                              << notAPicture << "not a picture the station reads";
            QTest::addRow("WebP, %s", button) << "webp.webp" << HostilePictures::webpPixel() << button
                                              << notAPicture << "not a picture the station reads";
            QTest::addRow("text, %s", button) << "text.png" << QByteArray("no picture\n") << button
                                              << notAPicture << "not a picture the station reads";
            QTest::addRow("1x1 PNG with ten zTXt of 7.9 MB, %s", button)
                << "texts.png" << HostilePictures::png(1, 1, 8, 2, bomb.repeated(10)) << button
                << costly << "too costly to decode";
            QTest::addRow("1x1 PNG inflating to 1 GiB, %s", button)
                << "bomb.png" << HostilePictures::pngOfData(1, 1, 8, 0, HostilePictures::zerosStream(1024))
                << button << costly << "too costly to decode";
            QTest::addRow("progressive JPEG of 1,000 scans, %s", button)
                << "scans.jpg" << HostilePictures::progressiveJpeg(photo, 1000) << button << costly
                << "too costly to decode";
            QTest::addRow("PNG of 4097x4096, %s", button)
                << "large.png" << HostilePictures::png(4097, 4096, 1, 0) << button
                << QStringLiteral("所选图片过大（超过4096×4096像素），请选择较小的图片。")
                << "larger than 4096x4096 pixels";
        }
    }
    void editorSaysAChosenPictureIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        const QString path = file(name);
        QVERIFY(HostilePictures::writeBytes(path, bytes));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        auto *pathField = editor->findChild<QLineEdit *>(
            button == QLatin1String("btnLogoBrowse") ? QStringLiteral("editLogoPath")
                                                     : QStringLiteral("editPicturePath"));
        QVERIFY(pathField);
        const QImage before = editor->headPart()->grab().toImage();

        QStringList notices;
        QTimer noticeWatcher;
        readNotices(noticeWatcher, notices);
        QTimer dialogWatcher;
        chooseFileInDialog(dialogWatcher, path);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^chosen head picture .*%1 not used: %2")
                                                    .arg(QRegularExpression::escape(name), logged)));
        QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), 20000);
        QVERIFY2(notices.join(QString()).contains(shown), qPrintable(notices.join(QString())));
        QVERIFY2(notices.join(QString()).contains(QDir::toNativeSeparators(path)),
                 qPrintable(notices.join(QString())));
        QCOMPARE(pathField->text(), QString());
        QCOMPARE(editor->headPart()->grab().toImage(), before);
    }

    // A picture read from its file is drawn from a decode at the box's size,
    // and saved whole: the new copy holds every pixel of the file.
    void headPictureIsSavedWhole()
    {
        const QString chosen = file(QStringLiteral("wide.png"));
        QVERIFY(HostilePictures::writeSolid(chosen, 1600, 900, qRgb(0, 128, 0)));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 1);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"), chosen);
        NReportHead head('A', 0);
        const QColor shown = insideOf(head, head.pictureEdit());
        QVERIFY2(qAbs(shown.green() - 128) < 8 && shown.red() < 8, qPrintable(shown.name()));
        QVERIFY(head.save());
        const QString copy = head.pictureFileName();
        QVERIFY(NReportHead::isOwnPictureCopy(copy));
        QCOMPARE(QImage(copy).size(), QSize(1600, 900));
    }

    // A head picture is decoded once for every head while its file stays
    // the same (every report builds its head anew); a file rewritten in
    // place is read again.
    void headPictureIsDecodedOncePerVersionOfItsFile()
    {
        const QString chosen = file(QStringLiteral("logo-version.png"));
        QVERIFY(HostilePictures::writeSolid(chosen, 400, 400, qRgb(200, 0, 0)));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), chosen);
        const auto logoKey = [](NReportHead &head) {
            return qvariant_cast<QImage>(head.logoEdit()->document()->resource(
                                             QTextDocument::ImageResource, QUrl(QStringLiteral("logo"))))
                .cacheKey();
        };
        NReportHead first('A', 0);
        NReportHead second('A', 0);
        QCOMPARE(logoKey(second), logoKey(first));
        QVERIFY(insideOf(second, second.logoEdit()).red() > 190);
        QVERIFY(HostilePictures::writeSolid(chosen, 400, 400, qRgb(0, 0, 200)));
        NReportHead third('A', 0);
        QVERIFY(logoKey(third) != logoKey(first));
        QVERIFY(insideOf(third, third.logoEdit()).blue() > 190);
    }

    // Checking a text, and keeping it as its words, opens nothing it names:
    // a FIFO it names as a background or a picture is not opened, neither
    // here nor by the check. Waited on as long as the check takes.
    void cutTextOpensNothingItNames()
    {
        // Named both ways: Qt itself opens a picture named by its path.
        const QString html =
            QStringLiteral("<table background=\"%1\"><tr><td>听力中心<img src=\"%2\"></td></tr></table>")
                .arg(QUrl::fromLocalFile(fifo).toString(), fifo)
            + QString(128 * 1024, QLatin1Char('x'));
        QString bounded;
        QVERIFY2(!HostilePictures::opensWhileWorking(fifo, [&] { bounded = NReportHead::checkedText(html); }),
                 "checking the text opened the FIFO");
        QVERIFY(bounded.contains(QStringLiteral("听力中心")));
    }

    // Nested tables and megabytes of plain text that reach the head editor
    // by any road (the paste keys, the paste of the box's context menu, a
    // middle click with the X11 selection, a drop) go in as their words, cut,
    // before the editor's own box lays them out; the operator is told the
    // text was cut. A text within the bounds goes in whole.
    void pastedNestedTablesGoInAsPlainText_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        const QString name = QStringLiteral("听力中心");
        for (const char *road : {"Ctrl+V", "Shift+Insert", "context menu", "middle click", "drop"}) {
            QTest::addRow("%s, 32 nested tables", road) << road << nestedTables(32) << name << true;
            QTest::addRow("%s, 50 MB of plain text", road)
                << road << QString() << name + QString(50 * 1000 * 1000, QLatin1Char('x')) << true;
        }
        QTest::newRow("a plain name and address")
            << "Ctrl+V" << QString() << name + QStringLiteral("\n北京市海淀区 电话 010-12345678") << false;
    }
    void pastedNestedTablesGoInAsPlainText()
    {
        QFETCH(QString, road);
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QClipboard *clipboard = QApplication::clipboard();
        if (road == QLatin1String("middle click") && !clipboard->supportsSelection())
            QSKIP(xServerRun("This platform has no X11 selection: the middle-click paste is not "
                             "checked in this run.", "tst_headpictures_xvfb").constData());
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        box->clear();
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        rebuildPreviewAfterNotices(editor);
        // Told of each change before the box's own handlers are: a table
        // seen here was laid out.
        bool sawTable = false;
        connect(box->document(), &QTextDocument::contentsChange, this,
                [box, &sawTable](int, int, int added) {
                    sawTable = sawTable || !box->document()->rootFrame()->childFrames().isEmpty();
                    // A text far over what a head holds was let in: laying it
                    // out would take minutes.
                    if (added > 1000 * 1000)
                        PasteRoads::failNow("TestHeadPictures::pastedNestedTablesGoInAsPlainText()",
                                            "the paste put %d characters into the box", added);
                });
        auto pasted = [&html, &text] {
            auto *mime = new QMimeData;
            if (!html.isEmpty())
                mime->setHtml(html);
            mime->setText(text);
            return mime;
        };
        // A paste takes well under a second; without its bound it takes
        // minutes, and nothing else would end it.
        PasteRoads::Watchdog watchdog("TestHeadPictures::pastedNestedTablesGoInAsPlainText()", 60);
        if (road == QLatin1String("Ctrl+V") || road == QLatin1String("Shift+Insert")
            || road == QLatin1String("context menu")) {
            clipboard->setMimeData(pasted());
            if (road == QLatin1String("Ctrl+V"))
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            else if (road == QLatin1String("Shift+Insert"))
                QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            else {
                // The box's form shows no context menu; its standard menu's
                // paste is QTextEdit::paste(), which other code may call.
                std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
                QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
                QVERIFY(paste);
                QVERIFY(paste->isEnabled());
                paste->trigger();
            }
        } else if (road == QLatin1String("middle click")) {
            clipboard->setMimeData(pasted(), QClipboard::Selection);
            QTRY_VERIFY_WITH_TIMEOUT(clipboard->mimeData(QClipboard::Selection)->hasText(), 10000);
            QTest::mouseClick(box->viewport(), Qt::MiddleButton);
        } else {
            const std::unique_ptr<QMimeData> dropped(pasted());
            const QPoint at = box->viewport()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box->viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDragMoveEvent move(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box->viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box->viewport(), &drop);
            QVERIFY(drop.isAccepted());
        }
        QTRY_VERIFY(box->toPlainText().contains(QStringLiteral("听力中心")));
        watchdog.stop();
        QVERIFY(!sawTable);
        QVERIFY(box->document()->rootFrame()->childFrames().isEmpty());
        QVERIFY(editor->headPart()->textEdit()->document()->rootFrame()->childFrames().isEmpty());
        if (!cut) {
            QCOMPARE(box->toPlainText(), text);
            QVERIFY(previewSettles(editor));
            QCOMPARE(notices, 0);
            return;
        }
        QVERIFY(box->toPlainText().size() <= 2000);
        QTRY_VERIFY(notices > 0);
    }

    // Each picture a pasted text names that is taken out is told with its
    // own reason and its file's name, also one refused only when it is
    // decoded; none stays in the text.
    void pastedPicturesAreToldWithTheirReasonAndName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString notAPicture = QStringLiteral("不是本系统可以读取的图片（BMP、JPEG、PNG）");
        const QString costly = QStringLiteral("解码代价过高");
        const QString notAFile = QStringLiteral("不是普通文件");
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(qRgb(40, 120, 200));
        QTest::newRow("GIF") << "pixel.gif" << HostilePictures::gifPixel() << notAPicture;
        QTest::newRow("TIFF") << "pixel.tif" << HostilePictures::tiffPixel() << notAPicture;
        QTest::newRow("WebP") << "pixel.webp" << HostilePictures::webpPixel() << notAPicture;
        QTest::newRow("SVG") << "names-over.svg" << QByteArray() << notAPicture;
        QTest::newRow("text") << "text.png" << QByteArray("no picture\n") << notAPicture;
        QTest::newRow("zTXt of 7.9 MB")
            << "texts.png"
            << HostilePictures::png(1, 1, 8, 2, HostilePictures::textChunk("zTXt", QByteArray(7900000, 'a')))
            << costly;
        QTest::newRow("PNG of 4097x4096") << "over.png" << QByteArray()
                                          << QStringLiteral("过大（超过4096×4096像素）");
        QTest::newRow("1x1 PNG inflating to 1 GiB")
            << "bomb.png" << HostilePictures::pngOfData(1, 1, 8, 0, HostilePictures::zerosStream(1024))
            << costly;
        // Refused only when decoded.
        QTest::newRow("JPEG of 257 scans")
            << "scans.jpg" << HostilePictures::progressiveJpeg(photo, 257) << costly;
        QTest::newRow("PNG inflating past its rows")
            << "past-rows.png"
            << HostilePictures::pngOfData(99, 100, 8, 0, HostilePictures::storedStream(QByteArray(10001, '\x01')))
            << costly;
        QTest::newRow("FIFO") << "fifo.png" << QByteArray() << notAFile;
        QTest::newRow("folder") << "folder.png" << QByteArray() << notAFile;
    }
    void pastedPicturesAreToldWithTheirReasonAndName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = file(name);
        if (name == QLatin1String("folder.png"))
            QVERIFY(QDir().mkpath(path));
        else if (!bytes.isEmpty())
            QVERIFY(HostilePictures::writeBytes(path, bytes));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^head text picture ")));
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        box->clear();
        rebuildPreviewAfterNotices(editor);
        NoticeCounter notices;
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>听力中心<img src=\"%1\"></p>")
                          .arg(QUrl::fromLocalFile(path).toString()));
        QApplication::clipboard()->setMimeData(mime);
        HostilePictures::FifoWatch watch(fifo);
        box->paste();
        QTRY_COMPARE(notices.shown, 1);
        QVERIFY2(watch.finish(), "the editor waited on the FIFO");
        const QString told = notices.texts.join(QString());
        QVERIFY2(told.contains(reason), qPrintable(told));
        // The notice breaks a long path over its lines (a long TMPDIR).
        QVERIFY2(QString(told).remove(QLatin1Char('\n')).contains(QDir::toNativeSeparators(path)),
                 qPrintable(told));
        QVERIFY(box->toPlainText().contains(QStringLiteral("听力中心")));
        QVERIFY(!box->toHtml().contains(QStringLiteral("<img")));
        QVERIFY(!editor->headPart()->text().contains(QStringLiteral("<img")));
        QVERIFY(previewSettles(editor));
        QCOMPARE(notices.shown, 1);
    }

    // Several pictures taken out at once are each named, the first five with
    // their reasons, the rest counted; a missing file keeps its place.
    void picturesLeftOutAreNamedInOneNotice()
    {
        using LeftOut = PictureCheckedDocument::LeftOut;
        QVector<LeftOut> leftOut;
        for (int i = 0; i < 7; ++i)
            leftOut.append({QStringLiteral("file:///pictures/%1.gif").arg(i), PictureFile::Read::NotAnImage, false});
        leftOut[1] = {QStringLiteral("file:///pictures/large.png"), PictureFile::Read::TooLarge, true};
        const QString notice = NReportHeadEdit::picturesLeftOutNotice(leftOut);
        QCOMPARE(notice.split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。"),
                              QStringLiteral("/pictures/0.gif"),
                              QStringLiteral("表头文字中的图片合计过大（合计超过4096×4096像素），已略去。"),
                              QStringLiteral("/pictures/large.png"),
                              QStringLiteral("表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。"),
                              QStringLiteral("/pictures/2.gif"),
                              QStringLiteral("表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。"),
                              QStringLiteral("/pictures/3.gif"),
                              QStringLiteral("表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。"),
                              QStringLiteral("/pictures/4.gif"), QStringLiteral("另有2张图片已略去。")}));

        const QString missing = file(QStringLiteral("missing.png"));
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        rebuildPreviewAfterNotices(editor);
        NoticeCounter notices;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^head text picture ")));
        box->setHtml(QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(QUrl::fromLocalFile(missing).toString()));
        QVERIFY(previewSettles(editor));
        QCOMPARE(notices.shown, 0);
        QVERIFY(box->toHtml().contains(QStringLiteral("<img")));
    }

    // Something other than a picture in the place of the shipped default
    // logo or head picture is named in the log as any chosen file is, and
    // the built-in picture drawn; a fresh station without them logs nothing.
    void defaultPicturesInTheirPlaceAreLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing") << "missing";
    }
    void defaultPicturesInTheirPlaceAreLogged()
    {
        QFETCH(QString, kind);
        const QString logo = QDir(AppGlobals::configDir).filePath(QStringLiteral("logo.png"));
        const QString picture = QDir(AppGlobals::configDir).filePath(QStringLiteral("picture.png"));
        for (const QString &path : {logo, picture}) {
            if (kind == QLatin1String("fifo"))
                QVERIFY(HostilePictures::makeFifo(path));
            else if (kind == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(path));
        }
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), QString());
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"), QString());
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        {
            HostilePictures::FifoWatch watch(fifo);
            NReportHead head('A', 0);
            // The built-in pictures, not the grey placeholders.
            for (QTextEdit *box : {head.logoEdit(), head.pictureEdit()}) {
                const QColor shown = insideOf(head, box);
                QVERIFY2(shown.lightness() <= 96 || shown.lightness() >= 160, qPrintable(shown.name()));
            }
            QVERIFY(watch.finish());
        }
        qInstallMessageHandler(previous);
        const QStringList expected =
            kind == QLatin1String("missing")
                ? QStringList()
                : QStringList({QStringLiteral("report logo picture %1 not used: not a regular file").arg(logo),
                               QStringLiteral("report head picture %1 not used: not a regular file").arg(picture)});
        QCOMPARE(logged, expected);
    }

    // After a chooser has filled its field with an accepted picture, the
    // operator's keys go to that field, not to the dialog's default button.
    void chooserGivesTheKeysToTheFieldItFilled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::newRow("logo") << "btnLogoBrowse" << "editLogoPath";
        QTest::newRow("picture") << "btnPictureBrowse" << "editPicturePath";
    }
    void chooserGivesTheKeysToTheFieldItFilled()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        const QString path = file(QStringLiteral("accepted.png"));
        QVERIFY(HostilePictures::writeSolid(path, 120, 80, qRgb(0, 128, 0)));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *filled = editor->findChild<QLineEdit *>(field);
        QVERIFY(filled);
        QTimer dialogWatcher;
        chooseFileInDialog(dialogWatcher, path);
        QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE(filled->text(), path);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(filled));
        // Back in front, the keys go there.
        dialog.activateWindow();
        QTRY_VERIFY(filled->hasFocus());
    }

    // One file as the logo and the head picture is decoded once, at a size
    // that covers both boxes, and each box draws it.
    void oneFileInBothBoxesIsDecodedOnce()
    {
        const QString path = file(QStringLiteral("both.png"));
        QVERIFY(HostilePictures::writeSolid(path, 900, 300, qRgb(0, 128, 0)));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), path);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"), path);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FillMode"), 0);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FillMode"), 0);
        int decodes = 0;
        PictureCache::setBeforeDecodeForTests([&decodes] { ++decodes; });
        NReportHead head('A', 0);
        PictureCache::setBeforeDecodeForTests({});
        QCOMPARE(decodes, 1);
        for (QTextEdit *box : {head.logoEdit(), head.pictureEdit()}) {
            const QColor shown = insideOf(head, box);
            QVERIFY2(qAbs(shown.green() - 128) < 8 && shown.red() < 8, qPrintable(shown.name()));
        }
    }

    // A table a head holds comes in by every road as written.
    void pastedSmallTableIsKept()
    {
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        box->clear();
        auto *mime = new QMimeData;
        mime->setHtml(nestedTables(3));
        QApplication::clipboard()->setMimeData(mime);
        box->paste();
        QVERIFY(box->toPlainText().contains(QStringLiteral("听力中心")));
        QVERIFY(!box->document()->rootFrame()->childFrames().isEmpty());
    }
};

QTEST_MAIN(TestHeadPictures)
#include "tst_headpictures.moc"
