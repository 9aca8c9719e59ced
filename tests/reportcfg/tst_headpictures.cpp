// A report head with files from outside: FIFOs, SVGs and other formats
// named as its logo, picture, text pictures and table backgrounds never make
// it wait or decode them; its pictures are read at the size they are drawn
// and saved whole; its text holds no more than a head can lay out quickly,
// stored or pasted into the head editor. A station's data folder copied or
// moved elsewhere keeps the pictures the station copied beside its settings.

#include "PasteRoads.h"
#include "PreviewWait.h"
#include "RenewedHeadKeys.h"
#include "ReportCfgTestSupport.h"
#include "StationStyleSheet.h"
#include "reports/ReportStation.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/HostilePictures.h"
#include "common/PictureCache.h"
#include "common/PictureCheckedDocument.h"
#include "common/PictureCopies.h"
#include "common/SettingsFile.h"
#include "common/XServerRun.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadCheck.h"
#include "reports/HeadVerdicts.h"
#include "reports/NReport.h"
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

#include <sys/inotify.h>
#include <unistd.h>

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

// A station's head pictures, each of its own colour: the logo, the picture
// and a picture its text names; and a colour no head of the station has.
const QRgb LogoColour = qRgb(220, 0, 0);
const QRgb PictureColour = qRgb(0, 160, 0);
const QRgb TextPictureColour = qRgb(0, 0, 220);
const QRgb OtherColour = qRgb(230, 200, 0);

// Pixels of the image within a few levels of the colour.
int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qAbs(qRed(p) - qRed(colour)) <= 8 && qAbs(qGreen(p) - qGreen(colour)) <= 8
                     && qAbs(qBlue(p) - qBlue(colour)) <= 8;
        }
    }
    return count;
}

// What a picture of a head shows of the head's three pictures, in pixels.
struct HeadShown {
    int logo = 0, picture = 0, textPicture = 0;

    QByteArray text() const
    {
        return QStringLiteral("logo %1, picture %2, text picture %3 pixels")
            .arg(logo)
            .arg(picture)
            .arg(textPicture)
            .toUtf8();
    }
    // Each at least its box (its own size for the text's picture) less a
    // margin, drawn at scale: no placeholder, nothing left out.
    bool whole(double scale) const
    {
        const auto area = [scale](int width, int height) { return width * scale * height * scale; };
        return logo >= area(150, 150) && picture >= area(600, 150) && textPicture >= area(50, 50);
    }
};

HeadShown headShown(const QImage &image)
{
    return {pixelsOf(image, LogoColour), pixelsOf(image, PictureColour),
            pixelsOf(image, TextPictureColour)};
}

// The colour at the middle of a picture file.
QColor middleOf(const QString &path)
{
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// The station's picture copies in a folder, by name.
QStringList ownCopiesIn(const QString &folder)
{
    QStringList copies;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name))
        if (PictureCopies::isCopyName(name))
            copies << name;
    return copies;
}

// The pictures a head text names, in order.
QStringList textPictures(const QString &html)
{
    static const QRegularExpression src(QStringLiteral("<img[^>]* src=\"([^\"]+)\""));
    QStringList names;
    for (auto it = src.globalMatch(html); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The events the kernel reported for the watched files, together.
quint32 eventsSeen(int inotify)
{
    quint32 seen = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(inotify, buffer, sizeof buffer)) > 0) {
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            seen |= event->mask;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return seen;
}

const char *const HeadKeys[] = {"HeadMode",         "Logo_FileName",    "Logo_FillMode",
                                "Logo_Width_Offset", "Pictrue_FileName", "Pictrue_FillMode",
                                "Pictrue_Height_Offset", "Text"};

} // namespace

class TestHeadPictures : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;
    QString fifo;

    QString file(const QString &name) const { return QDir(station->home.path()).filePath(name); }

    // Where a data folder is moved to.
    std::unique_ptr<QTemporaryDir> elsewhere;

    // The head editor opened on the stored head, "Zq" typed after its text
    // and saved.
    static void typeAfterTheTextAndSave()
    {
        ShownHeadEditor shown;
        QVERIFY(previewSettles(shown.editor));
        shown.box->setFocus();
        QTest::keyClick(shown.box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(shown.box, QStringLiteral("Zq"));
        click(shown.editor, "btnSave");
        QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
    }

    // What the station wrote before its data folder moved.
    struct Moved {
        QString oldHome, oldConfig;
        QString logo, picture, textPicture; // the copies' file names
        QString text; // the stored head text
    };

    // The logo, the picture and a picture of the text, chosen from outside
    // the station's folders and saved by the head editor, which copies each
    // beside the settings; every report kind has that head.
    void saveHeadWithPictures()
    {
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("chosen-logo.png")), 300, 300, LogoColour));
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("chosen-picture.png")), 900, 300,
                                            PictureColour));
        QVERIFY(HostilePictures::writeSolid(file(QStringLiteral("pasted.png")), 60, 60, TextPictureColour));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"),
                                file(QStringLiteral("chosen-logo.png")));
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"),
                                file(QStringLiteral("chosen-picture.png")));
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"),
                                QStringLiteral("<p>听力中心<img src=\"%1\"></p>")
                                    .arg(QUrl::fromLocalFile(file(QStringLiteral("pasted.png"))).toString()));
        {
            NDialog dialog(nullptr);
            auto *editor = new NReportHeadEdit(0, &dialog);
            dialog.setContent(editor, QStringLiteral("x"));
            auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
            QTextCursor end(box->document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("检查报告"));
            click(editor, "btnSave");
        }
        SettingsFile audiometer(categoryIniPath('A'));
        for (const char *key : HeadKeys) {
            const QVariant value = audiometer.value(QStringLiteral("Report_Head/") + QLatin1String(key));
            ReportStation::setValue('A', QStringLiteral("Report_Head_1/") + QLatin1String(key), value);
            ReportStation::setValue('C', QStringLiteral("Report_Head/") + QLatin1String(key), value);
        }
    }

    // The station's home copied whole to another path as an operator copies
    // one, the old one removed unless kept, and the station started on the
    // copy.
    void moveHome(bool keepOld, Moved *moved)
    {
        moved->oldHome = station->home.path();
        moved->oldConfig = AppGlobals::configDir;
        {
            SettingsFile ini(categoryIniPath('A'));
            moved->logo = QFileInfo(ini.value(QStringLiteral("Report_Head/Logo_FileName")).toString()).fileName();
            moved->picture =
                QFileInfo(ini.value(QStringLiteral("Report_Head/Pictrue_FileName")).toString()).fileName();
            moved->text = ini.value(QStringLiteral("Report_Head/Text")).toString();
            moved->textPicture = QFileInfo(textPictures(moved->text).value(0)).fileName();
        }
        elsewhere = std::make_unique<QTemporaryDir>();
        const QString home = QDir(elsewhere->path()).filePath(QStringLiteral("home"));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), moved->oldHome, home}), 0);
        if (!keepOld)
            QVERIFY(QDir(moved->oldHome).removeRecursively());
        qputenv("TONVELA_HOME", QFile::encodeName(home));
        initAppPaths();
        PictureCache::clear();
        QVERIFY(AppGlobals::configDir != moved->oldConfig);
    }

    // A head saved and its home moved, the old one gone.
    void moveSavedHead(Moved *moved)
    {
        saveHeadWithPictures();
        if (QTest::currentTestFailed())
            return;
        moveHome(false, moved);
        if (QTest::currentTestFailed())
            return;
        // The head as the station saved it: its pictures are its own copies.
        for (const QString &name : {moved->logo, moved->picture, moved->textPicture})
            QVERIFY2(PictureCopies::isCopyName(name), qPrintable(name));
        QVERIFY(moved->text.contains(QDir(moved->oldConfig).filePath(moved->textPicture)));
    }

    // A data folder whose configuration folder is a relative link to a
    // folder beside it (config -> ../store/cfgstore), the station started on
    // it.
    struct LinkedStore {
        QString site, home, store;
        QString logo, picture, textPicture; // the paths the head names
        QString text;                       // the stored head text
    };
    void linkStore(LinkedStore *linked)
    {
        elsewhere = std::make_unique<QTemporaryDir>();
        linked->site = QDir(elsewhere->path()).filePath(QStringLiteral("site"));
        linked->home = QDir(linked->site).filePath(QStringLiteral("home"));
        linked->store = QDir(linked->site).filePath(QStringLiteral("store/cfgstore"));
        QVERIFY(QDir().mkpath(QFileInfo(linked->store).path()));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-a"), station->home.path(), linked->home}),
                 0);
        QVERIFY(
            QDir().rename(QDir(linked->home).filePath(QStringLiteral("config")), linked->store));
        QVERIFY(QFile::link(QStringLiteral("../store/cfgstore"),
                            QDir(linked->home).filePath(QStringLiteral("config"))));
        qputenv("TONVELA_HOME", QFile::encodeName(linked->home));
        initAppPaths();
        PictureCache::clear();
    }

    // That data folder with a head in mode 5 that names its logo, its
    // picture and its text's picture by the station's copies in the folder
    // the link leads to, as Saves once stored them.
    void makeLinkedStore(LinkedStore *linked)
    {
        linkStore(linked);
        if (QTest::currentTestFailed())
            return;
        const QDir store(linked->store);
        linked->logo = store.filePath(newUuidText() + QStringLiteral(".png"));
        linked->picture = store.filePath(newUuidText() + QStringLiteral(".png"));
        linked->textPicture = store.filePath(newUuidText() + QStringLiteral(".png"));
        QVERIFY(HostilePictures::writeSolid(linked->logo, 300, 300, LogoColour));
        QVERIFY(HostilePictures::writeSolid(linked->picture, 900, 300, PictureColour));
        QVERIFY(HostilePictures::writeSolid(linked->textPicture, 60, 60, TextPictureColour));
        linked->text =
            QStringLiteral("<p>听力中心<img src=\"%1\">检查报告</p>").arg(linked->textPicture);
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), linked->logo);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"),
                                linked->picture);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), linked->text);
    }

    // The data folder and its store moved together (renamed as one): the
    // link still leads to the store, every path the head names is gone.
    void moveLinkedStore(const LinkedStore &linked)
    {
        const QString moved = QDir(elsewhere->path()).filePath(QStringLiteral("site-moved"));
        QVERIFY(QDir().rename(linked.site, moved));
        qputenv("TONVELA_HOME", QFile::encodeName(QDir(moved).filePath(QStringLiteral("home"))));
        initAppPaths();
        PictureCache::clear();
        QVERIFY(QFileInfo(QDir::cleanPath(AppGlobals::configDir)).isSymLink());
        for (const QString &named : {linked.logo, linked.picture, linked.textPicture})
            QVERIFY2(!QFileInfo::exists(named), qPrintable(named));
    }

    // The head editor opened on the stored head and saved, untouched or
    // with "Zq" typed after its text.
    static void saveInEditor(bool changed)
    {
        if (changed) {
            typeAfterTheTextAndSave();
            return;
        }
        ShownHeadEditor shown;
        QVERIFY(previewSettles(shown.editor));
        click(shown.editor, "btnSave");
        QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
    }

    // The checking program, asked of a text no verdict is known for, opens
    // and reads the picture file the station draws for it.
    static void checkReads(const QString &html, const QString &picture)
    {
        HeadCheck::forgetRun();
        QFile::remove(HeadVerdicts::filePath());
        const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(inotify >= 0);
        const auto closeWatch = qScopeGuard([inotify] { ::close(inotify); });
        QVERIFY(::inotify_add_watch(inotify, QFile::encodeName(picture).constData(),
                                    IN_OPEN | IN_ACCESS) >= 0);
        const int started = HeadCheck::checksStarted();
        QCOMPARE(HeadCheck::verdictOf(html, NReportHead::textFont(), NReportHead::textWidths()),
                 HeadCheck::Verdict::Rich);
        QCOMPARE(HeadCheck::checksStarted(), started + 1);
        const quint32 seen = eventsSeen(inotify);
        QVERIFY2((seen & IN_OPEN) && (seen & IN_ACCESS),
                 qPrintable(QStringLiteral("the check left %1 unread (events %2)")
                                .arg(picture, QString::number(seen, 16))));
    }

    // The pure-tone report's head as the page draws it, kept as name.png.
    static QImage reportHead(const QString &name)
    {
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), samplePureToneTest());
        auto *head = page.findChild<NReportHead *>();
        if (!head)
            return QImage();
        const QImage shown =
            page.grab(QRect(0, 0, NReport::PageWidth, head->headHeight())).toImage();
        shown.save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png")));
        return shown;
    }

    // The head editor's miniature of the stored head, and its text box.
    static void editorShows(const QString &name, QImage *miniature, QImage *box)
    {
        ShownHeadEditor shown;
        QVERIFY(previewSettles(shown.editor));
        auto *frame = shown.editor->findChild<QWidget *>(QStringLiteral("frameHead"));
        QVERIFY(frame);
        *miniature = shown.editor->grab(frame->geometry()).toImage();
        *box = shown.box->grab().toImage();
        miniature->save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png")));
    }

private slots:
    // Every editor here is polished with the station's own style sheet.
    void initTestCase() { QVERIFY(applyStationStyleSheet()); }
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
    void cleanup()
    {
        station.reset();
        elsewhere.reset();
    }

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

    // A stored picture path is read as it stands while anything is in its
    // place; gone, it is read from the current configuration folder only
    // when it names a copy the station made (its name form), whatever the
    // folder it is named in.
    void storedPathIsFollowedOnlyForTheStationsOwnCopies_data()
    {
        QTest::addColumn<QString>("stored"); // under the old home, unless relative
        QTest::addColumn<QString>("inOld"); // what is at the stored path
        QTest::addColumn<QString>("inCurrent"); // what is under its name in the current folder
        QTest::addColumn<bool>("followed");
        const QString copy = QStringLiteral("config/0123456789abcdef0123456789abcdef.png");
        QTest::newRow("own copy, old folder gone") << copy << "" << "file" << true;
        QTest::newRow("own copy of upper-case digits")
            << "config/0123456789ABCDEF0123456789ABCDEF.png" << "" << "file" << true;
        QTest::newRow("own copy, a FIFO in the current folder") << copy << "" << "fifo" << true;
        QTest::newRow("own copy, in neither folder") << copy << "" << "" << false;
        QTest::newRow("own copy, stored path there") << copy << "file" << "file" << false;
        QTest::newRow("own copy, a dangling link at the stored path") << copy << "link" << "file" << false;
        QTest::newRow("own copy outside a configuration folder")
            << "pictures/0123456789abcdef0123456789abcdef.png"
            << ""
            << "file" << true;
        QTest::newRow("own copy where a linked configuration folder led")
            << "store/cfgstore/0123456789abcdef0123456789abcdef.png"
            << ""
            << "file" << true;
        QTest::newRow("own copy in a folder named Config")
            << "Config/0123456789abcdef0123456789abcdef.png"
            << ""
            << "file" << true;
        QTest::newRow("name not in the copy form") << "config/logo-mine.png" << "" << "file" << false;
        QTest::newRow("name not in the copy form where a linked configuration folder led")
            << "store/cfgstore/logo-mine.png"
            << ""
            << "file" << false;
        QTest::newRow("31 digits") << "config/0123456789abcdef0123456789abcde.png" << "" << "file" << false;
        QTest::newRow("33 digits") << "config/0123456789abcdef0123456789abcdef0.png" << "" << "file" << false;
        QTest::newRow("own copy in a folder whose name begins with the configuration folder's")
            << "config2/0123456789abcdef0123456789abcdef.png"
            << ""
            << "file" << true;
        QTest::newRow("the copy's digits as a JPEG")
            << "config/0123456789abcdef0123456789abcdef.jpg" << "" << "file" << false;
        QTest::newRow("the copy's digits as a JPEG in another folder")
            << "pictures/0123456789abcdef0123456789abcdef.jpg"
            << ""
            << "file" << false;
        QTest::newRow("relative name") << "relative:" + copy << "" << "file" << false;
    }
    void storedPathIsFollowedOnlyForTheStationsOwnCopies()
    {
        QFETCH(QString, stored);
        QFETCH(QString, inOld);
        QFETCH(QString, inCurrent);
        QFETCH(bool, followed);
        elsewhere = std::make_unique<QTemporaryDir>();
        const QDir oldHome(QDir(elsewhere->path()).filePath(QStringLiteral("old")));
        const QString relative = QStringLiteral("relative:");
        stored = stored.startsWith(relative) ? stored.mid(relative.size()) : oldHome.filePath(stored);
        if (!inOld.isEmpty())
            QVERIFY(QDir().mkpath(QFileInfo(stored).absolutePath()));
        if (inOld == QLatin1String("file"))
            QVERIFY(HostilePictures::writeSolid(stored, 8, 8, LogoColour));
        else if (inOld == QLatin1String("link"))
            QVERIFY(QFile::link(oldHome.filePath(QStringLiteral("nowhere.png")), stored));
        const QString current = QDir(AppGlobals::configDir).filePath(QFileInfo(stored).fileName());
        if (inCurrent == QLatin1String("file"))
            QVERIFY(HostilePictures::writeSolid(current, 8, 8, OtherColour));
        else if (inCurrent == QLatin1String("fifo"))
            QVERIFY(HostilePictures::makeFifo(current));
        QCOMPARE(PictureCopies::fileToRead(stored), followed ? current : stored);
        // Named in a text: by its path or by a file: URL.
        const QUrl path(stored);
        QCOMPARE(PictureCopies::nameToRead(path), followed ? QUrl::fromLocalFile(current) : path);
        if (QDir::isAbsolutePath(stored)) {
            const QUrl url = QUrl::fromLocalFile(stored);
            QCOMPARE(PictureCopies::nameToRead(url), followed ? QUrl::fromLocalFile(current) : url);
        }
    }

    // A data folder copied to another path with the old one removed: every
    // kind of report draws the logo, the picture and the text's picture the
    // station copied, read from the configuration folder it now has.
    void movedHomeDrawsItsPicturesOnEveryReport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pure-tone report") << "puretone";
        QTest::newRow("noise-deafness report") << "onid";
        QTest::newRow("OAE report") << "oae";
    }
    void movedHomeDrawsItsPicturesOnEveryReport()
    {
        QFETCH(QString, kind);
        Moved moved;
        moveSavedHead(&moved);
        if (QTest::currentTestFailed())
            return;
        const TestInfo test = kind == QLatin1String("puretone") ? samplePureToneTest()
                              : kind == QLatin1String("onid")   ? sampleOnidTest()
                                                                : sampleOaeTest();
        NReport page(test.testDevCategroy, false, test.subType, nullptr);
        page.setReportData(sampleSubject(), test);
        auto *head = page.findChild<NReportHead *>();
        QVERIFY(head);
        const QImage shown = page.grab(QRect(0, 0, NReport::PageWidth, head->headHeight())).toImage();
        shown.save(QDir(testOutputDir()).filePath(QStringLiteral("moved_home_%1.png").arg(kind)));
        const HeadShown drawn = headShown(shown);
        QVERIFY2(drawn.whole(1), drawn.text().constData());
    }

    // In the moved data folder the head editor's miniature shows the three
    // pictures, and its text box the text's picture.
    void movedHomeDrawsItsPicturesInTheEditor()
    {
        Moved moved;
        moveSavedHead(&moved);
        if (QTest::currentTestFailed())
            return;
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        QVERIFY(previewSettles(editor));
        auto *frame = editor->findChild<QWidget *>(QStringLiteral("frameHead"));
        QVERIFY(frame);
        const QImage miniature = editor->grab(frame->geometry()).toImage();
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        const QImage boxShown = box->grab().toImage();
        miniature.save(QDir(testOutputDir()).filePath(QStringLiteral("moved_home_miniature.png")));
        // The miniature draws the page at about a third of its size.
        const HeadShown drawn = headShown(miniature);
        QVERIFY2(drawn.whole(0.3), drawn.text().constData());
        QVERIFY(pixelsOf(boxShown, TextPictureColour) >= 50 * 50);
    }

    // The checking program reads the picture the station will draw: the
    // copy in the current configuration folder, for a text that names it in
    // the folder where it was made.
    void movedHomeCheckReadsThePictureTheStationDraws()
    {
        Moved moved;
        moveSavedHead(&moved);
        if (QTest::currentTestFailed())
            return;
        const QString copy = QDir(AppGlobals::configDir).filePath(moved.textPicture);
        const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(inotify >= 0);
        const auto closeWatch = qScopeGuard([inotify] { ::close(inotify); });
        QVERIFY(::inotify_add_watch(inotify, QFile::encodeName(copy).constData(), IN_OPEN | IN_ACCESS) >= 0);
        // A text not judged before: the check runs.
        const QString html = QStringLiteral("<p>听力中心 %1<img src=\"%2\"></p>")
                                 .arg(newUuidText(), QDir(moved.oldConfig).filePath(moved.textPicture));
        const int started = HeadCheck::checksStarted();
        QCOMPARE(HeadCheck::verdictOf(html, NReportHead::textFont(), NReportHead::textWidths()),
                 HeadCheck::Verdict::Rich);
        QCOMPARE(HeadCheck::checksStarted(), started + 1);
        const quint32 seen = eventsSeen(inotify);
        QVERIFY2(seen & IN_OPEN, qPrintable(QString::number(seen, 16)));
        QVERIFY2(seen & IN_ACCESS, qPrintable(QString::number(seen, 16)));
    }

    // The next Save in the moved data folder keeps every picture: a text
    // left untouched, or typed in and undone, is stored byte for byte with
    // every other key but the copies' names and the measured height; a
    // changed one names the copy where it is now; the logo and the picture
    // are copied afresh into the current folder and the copies they replace
    // there go. The editor is shown as the station shows it, polished with
    // its style sheet.
    void movedHomeSaveKeepsItsPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("text untouched") << "untouched";
        QTest::newRow("text typed and undone") << "undone";
        QTest::newRow("text changed") << "changed";
    }
    void movedHomeSaveKeepsItsPictures()
    {
        QFETCH(QString, text);
        const bool changed = text == QLatin1String("changed");
        Moved moved;
        moveSavedHead(&moved);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = fileBytes(categoryIniPath('A'));
        {
            NDialog dialog(nullptr);
            auto *editor = new NReportHeadEdit(0, &dialog);
            dialog.setContent(editor, QStringLiteral("x"));
            dialog.show();
            QVERIFY(previewSettles(editor));
            auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
            box->setFocus();
            if (text != QLatin1String("untouched")) {
                QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(box, QStringLiteral("Zq"));
                if (!changed)
                    box->undo();
            }
            click(editor, "btnSave");
        }
        const QByteArray after = fileBytes(categoryIniPath('A'));
        SettingsFile ini(categoryIniPath('A'));
        const QString logo = ini.value(QStringLiteral("Report_Head/Logo_FileName")).toString();
        const QString picture = ini.value(QStringLiteral("Report_Head/Pictrue_FileName")).toString();
        const QString stored = ini.value(QStringLiteral("Report_Head/Text")).toString();
        QVERIFY2(NReportHead::isOwnPictureCopy(logo), qPrintable(logo));
        QVERIFY2(NReportHead::isOwnPictureCopy(picture), qPrintable(picture));
        QCOMPARE(middleOf(logo), QColor(LogoColour));
        QCOMPARE(middleOf(picture), QColor(PictureColour));
        const QString textPicture = QDir(changed ? AppGlobals::configDir : moved.oldConfig)
                                        .filePath(moved.textPicture);
        if (changed) {
            QVERIFY(stored.contains(QStringLiteral("Zq")));
            QCOMPARE(textPictures(stored), QStringList{textPicture});
        } else {
            QCOMPARE(stored, moved.text);
            QCOMPARE(RenewedHeadKeys::linesWithoutThem(after), RenewedHeadKeys::linesWithoutThem(before));
        }
        // The text's picture is not copied again; the logo's and the
        // picture's old copies are gone from the current folder.
        QStringList expected{QFileInfo(logo).fileName(), QFileInfo(picture).fileName(), moved.textPicture};
        expected.sort();
        QCOMPARE(ownCopiesIn(AppGlobals::configDir), expected);
        // Opened again, the head shows them all.
        NReportHead head('A', 0);
        const HeadShown drawn = headShown(head.grab().toImage());
        QVERIFY2(drawn.whole(1), drawn.text().constData());
    }

    // A moved data folder whose configuration folder is a link to a folder
    // of another name (the settings kept on another disk): a changed Save
    // names the text's picture in the configuration folder, as the station
    // names its copies, not by the folder the link leads to; moved again,
    // the link's folder with it, the head still shows the picture.
    void linkedConfigurationFolderNamesTheCopyThroughTheLink()
    {
        Moved moved;
        moveSavedHead(&moved);
        if (QTest::currentTestFailed())
            return;
        const QString config = QDir::cleanPath(AppGlobals::configDir);
        const QString settings = QDir(elsewhere->path()).filePath(QStringLiteral("settings-disk"));
        QVERIFY(QDir().rename(config, settings));
        QVERIFY(QFile::link(settings, config));
        QVERIFY(QFileInfo(config).isSymLink());
        PictureCache::clear();
        typeAfterTheTextAndSave();
        if (QTest::currentTestFailed())
            return;
        SettingsFile ini(categoryIniPath('A'));
        const QString stored = ini.value(QStringLiteral("Report_Head/Text")).toString();
        QVERIFY(stored.contains(QStringLiteral("Zq")));
        QCOMPARE(textPictures(stored), QStringList{QDir(config).filePath(moved.textPicture)});

        // Copied whole elsewhere, the link's folder as a folder of its own,
        // and the old data folder and the link's folder removed.
        const QString home = QFileInfo(config).path();
        const QString again = QDir(elsewhere->path()).filePath(QStringLiteral("home-again"));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("-L"),
                                                            home, again}),
                 0);
        QVERIFY(QDir(home).removeRecursively());
        QVERIFY(QDir(settings).removeRecursively());
        qputenv("TONVELA_HOME", QFile::encodeName(again));
        initAppPaths();
        PictureCache::clear();
        NReportHead head('A', 0);
        const HeadShown drawn = headShown(head.grab().toImage());
        QVERIFY2(drawn.whole(1), drawn.text().constData());
    }

    // A data folder whose configuration folder is a relative link to a
    // folder beside it (config -> ../store/cfgstore), with a head text that
    // names the station's copy through the folder the link leads to, as a
    // changed Save once stored it: the next changed Save names the copy in
    // the configuration folder, and once the data folder and its store are
    // moved together the report still draws the picture. A picture there
    // that the station did not make keeps the name the text gives it.
    void copyNamedThroughTheLinksTargetIsNamedInTheConfigurationFolder()
    {
        LinkedStore linked;
        linkStore(&linked);
        if (QTest::currentTestFailed())
            return;
        const QString home = linked.home;
        const QString store = linked.store;
        const QString name = newUuidText() + QStringLiteral(".png");
        QVERIFY(HostilePictures::writeSolid(QDir(store).filePath(name), 60, 60, TextPictureColour));
        const QString throughTarget = QDir(store).filePath(name);
        linked.textPicture = throughTarget;
        const QString notOwn = QDir(store).filePath(QStringLiteral("letterhead.png"));
        QVERIFY(HostilePictures::writeSolid(notOwn, 8, 8, OtherColour));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"),
                                QStringLiteral("<p>听力中心<img src=\"%1\"><img src=\"%2\"></p>")
                                    .arg(throughTarget, notOwn));
        typeAfterTheTextAndSave();
        if (QTest::currentTestFailed())
            return;
        const QString stored = [] {
            SettingsFile ini(categoryIniPath('A'));
            return ini.value(QStringLiteral("Report_Head/Text")).toString();
        }();
        QVERIFY(stored.contains(QStringLiteral("Zq")));
        const QStringList named = textPictures(stored);

        moveLinkedStore(linked);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(QDir(AppGlobals::configDir).filePath(name)));
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), samplePureToneTest());
        auto *head = page.findChild<NReportHead *>();
        QVERIFY(head);
        const QImage shown = page.grab(QRect(0, 0, NReport::PageWidth, head->headHeight())).toImage();
        shown.save(QDir(testOutputDir()).filePath(QStringLiteral("linked_config_moved_again.png")));
        const int drawn = pixelsOf(shown, TextPictureColour);
        QVERIFY2(drawn >= 50 * 50, qPrintable(QStringLiteral("text picture %1 pixels; the text names %2")
                                                  .arg(drawn)
                                                  .arg(named.join(QLatin1Char(' ')))));
        QCOMPARE(named, (QStringList{QDir(home).filePath(QStringLiteral("config/") + name), notOwn}));
    }

    // A data folder with a linked configuration folder whose head names its
    // pictures through the folder the link leads to, moved together with
    // that folder: the station's copies are found under the same names in
    // the current configuration folder, with no Save, after an untouched
    // Save (before or after the move) and after a changed one. The report
    // and the editor's miniature draw the logo, the picture and the text's
    // picture; the check reads the text's picture the station draws. An
    // untouched Save stores the text as it was and every other byte as
    // before but the renewed copies' names and the measured height; a
    // changed Save names the text's copy in the configuration folder, as
    // the station names its copies.
    void linkedStoreCopiesAreFoundAfterAMove_data()
    {
        QTest::addColumn<QString>("save"); // empty: none
        QTest::addColumn<bool>("beforeTheMove");
        QTest::newRow("no Save") << QString() << false;
        QTest::newRow("untouched Save before the move") << "untouched" << true;
        QTest::newRow("untouched Save after the move") << "untouched" << false;
        QTest::newRow("changed Save before the move") << "changed" << true;
        QTest::newRow("changed Save after the move") << "changed" << false;
    }
    void linkedStoreCopiesAreFoundAfterAMove()
    {
        QFETCH(QString, save);
        QFETCH(bool, beforeTheMove);
        const bool changed = save == QLatin1String("changed");
        LinkedStore linked;
        makeLinkedStore(&linked);
        if (QTest::currentTestFailed())
            return;
        QByteArray before, after;
        QString savedIn; // the configuration folder as the Save named it
        const auto saveOnce = [&] {
            before = fileBytes(categoryIniPath('A'));
            savedIn = AppGlobals::configDir;
            saveInEditor(changed);
            after = fileBytes(categoryIniPath('A'));
        };
        if (!save.isEmpty() && beforeTheMove)
            saveOnce();
        if (QTest::currentTestFailed())
            return;
        moveLinkedStore(linked);
        if (QTest::currentTestFailed())
            return;
        if (!save.isEmpty() && !beforeTheMove)
            saveOnce();
        if (QTest::currentTestFailed())
            return;

        const QString name = QFileInfo(linked.textPicture).fileName();
        const QString stored = [] {
            SettingsFile ini(categoryIniPath('A'));
            return ini.value(QStringLiteral("Report_Head/Text")).toString();
        }();
        if (save.isEmpty()) {
            QCOMPARE(stored, linked.text);
        } else if (!changed) {
            QCOMPARE(stored, linked.text);
            QCOMPARE(RenewedHeadKeys::linesWithoutThem(after),
                     RenewedHeadKeys::linesWithoutThem(before));
        } else {
            QVERIFY(stored.contains(QStringLiteral("Zq")));
            QCOMPARE(textPictures(stored), QStringList{QDir(savedIn).filePath(name)});
        }

        // The check first: the report and the editor then know its verdict.
        checkReads(stored, QDir(AppGlobals::configDir).filePath(name));
        if (QTest::currentTestFailed())
            return;
        const QString row = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QLatin1Char(' '), QLatin1Char('_'));
        const HeadShown onReport = headShown(reportHead(QStringLiteral("linked_store_") + row));
        QVERIFY2(onReport.whole(1), QByteArray("report: " + onReport.text()).constData());
        QImage miniature, box;
        editorShows(QStringLiteral("linked_store_miniature_") + row, &miniature, &box);
        if (QTest::currentTestFailed())
            return;
        const HeadShown inEditor = headShown(miniature);
        QVERIFY2(inEditor.whole(0.3), QByteArray("miniature: " + inEditor.text()).constData());
        QVERIFY(pixelsOf(box, TextPictureColour) >= 50 * 50);
    }

    // In the same moved data folder, names the station did not make are
    // not looked for in the current configuration folder, though files of
    // those names are there: the logo's placeholder is drawn and the text's
    // picture left out, and the log names the stored paths. The station's
    // own copy beside them is found.
    void linkedStoreFollowsOnlyTheStationsOwnNames()
    {
        LinkedStore linked;
        makeLinkedStore(&linked);
        if (QTest::currentTestFailed())
            return;
        const QString logo = QDir(linked.store).filePath(QStringLiteral("my-logo.png"));
        const QString letterhead = QDir(linked.store).filePath(QStringLiteral("letterhead.png"));
        QVERIFY(HostilePictures::writeSolid(logo, 300, 300, OtherColour));
        QVERIFY(HostilePictures::writeSolid(letterhead, 60, 60, OtherColour));
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), logo);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"),
                                QStringLiteral("<p>听力中心<img src=\"%1\"><img src=\"%2\"></p>")
                                    .arg(letterhead, linked.textPicture));
        moveLinkedStore(linked);
        if (QTest::currentTestFailed())
            return;
        for (const QString &name :
             {QStringLiteral("my-logo.png"), QStringLiteral("letterhead.png")})
            QVERIFY(QFileInfo(QDir(AppGlobals::configDir).filePath(name)).isFile());
        QTest::ignoreMessage(QtWarningMsg,
                             QStringLiteral("report logo picture %1 not used: not a regular file")
                                 .arg(logo)
                                 .toUtf8()
                                 .constData());
        QTest::ignoreMessage(QtWarningMsg,
                             QStringLiteral("head text picture %1 not used: not a regular file")
                                 .arg(letterhead)
                                 .toUtf8()
                                 .constData());
        const QImage shown = reportHead(QStringLiteral("linked_store_not_own"));
        const HeadShown drawn = headShown(shown);
        QCOMPARE(pixelsOf(shown, OtherColour), 0);
        QCOMPARE(drawn.logo, 0);
        QVERIFY2(drawn.picture >= 600 * 150 && drawn.textPicture >= 50 * 50,
                 drawn.text().constData());
    }

    // A data folder copied with the old one still there: the stored paths
    // are read as they stand, and Save removes no copy in the old folder,
    // nor the unread copies in the current one.
    void copiedHomeReadsAndKeepsTheOldFolder()
    {
        saveHeadWithPictures();
        if (QTest::currentTestFailed())
            return;
        Moved moved;
        moveHome(true, &moved);
        if (QTest::currentTestFailed())
            return;
        const QString currentLogo = QDir(AppGlobals::configDir).filePath(moved.logo);
        QVERIFY(HostilePictures::writeSolid(currentLogo, 300, 300, OtherColour));
        {
            NReportHead head('A', 0);
            const QColor logo = insideOf(head, head.logoEdit());
            QCOMPARE(logo, QColor(LogoColour));
        }
        {
            NDialog dialog(nullptr);
            auto *editor = new NReportHeadEdit(0, &dialog);
            dialog.setContent(editor, QStringLiteral("x"));
            click(editor, "btnSave");
        }
        for (const QString &name : {moved.logo, moved.picture, moved.textPicture}) {
            QVERIFY2(QFile::exists(QDir(moved.oldConfig).filePath(name)), qPrintable(name));
            QVERIFY2(QFile::exists(QDir(AppGlobals::configDir).filePath(name)), qPrintable(name));
        }
        SettingsFile ini(categoryIniPath('A'));
        const QString logo = ini.value(QStringLiteral("Report_Head/Logo_FileName")).toString();
        QVERIFY(NReportHead::isOwnPictureCopy(logo));
        QCOMPARE(middleOf(logo), QColor(LogoColour));
    }

    // In a moved data folder a stored name the station did not make is not
    // looked for in the current configuration folder: its placeholder is
    // drawn, the log names the stored path, and Save leaves the file of that
    // name alone. The station's own copy is found, in whatever folder it was
    // named, and replaced at Save.
    void onlyTheStationsOwnCopiesAreFollowed_data()
    {
        QTest::addColumn<QString>("stored"); // under the old home
        QTest::addColumn<bool>("followed");
        QTest::newRow("own copy") << "config/0123456789abcdef0123456789abcdef.png" << true;
        QTest::newRow("name not in the copy form") << "config/my-logo.png" << false;
        QTest::newRow("own copy outside a configuration folder")
            << "pictures/0123456789abcdef0123456789abcdef.png" << true;
        QTest::newRow("name not in the copy form outside a configuration folder")
            << "pictures/my-logo.png" << false;
    }
    void onlyTheStationsOwnCopiesAreFollowed()
    {
        QFETCH(QString, stored);
        QFETCH(bool, followed);
        stored = file(stored);
        QVERIFY(QDir().mkpath(QFileInfo(stored).absolutePath()));
        QVERIFY(HostilePictures::writeSolid(stored, 300, 300, LogoColour));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 4);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), stored);
        Moved moved;
        moveHome(false, &moved);
        if (QTest::currentTestFailed())
            return;
        const QString current = QDir(AppGlobals::configDir).filePath(QFileInfo(stored).fileName());
        QVERIFY(HostilePictures::writeSolid(current, 300, 300, OtherColour));
        if (!followed)
            QTest::ignoreMessage(QtWarningMsg,
                                 QStringLiteral("report logo picture %1 not used: not a regular file")
                                     .arg(stored)
                                     .toUtf8()
                                     .constData());
        NReportHead head('A', 0);
        const QColor logo = insideOf(head, head.logoEdit());
        if (followed)
            QCOMPARE(logo, QColor(OtherColour));
        else
            QVERIFY2(logo.lightness() > 96 && logo.lightness() < 160, qPrintable(logo.name()));
        QVERIFY(head.save());
        QCOMPARE(QFile::exists(current), !followed);
        QCOMPARE(head.logoFileName().isEmpty(), !followed);
    }

    // The copy found in the current configuration folder passes the checks
    // every picture passes: a FIFO in its place, as the logo or a picture of
    // the text, is never waited on; the placeholder is drawn, the text's
    // picture taken out, and the log names the file read and why.
    void copyFoundInTheCurrentFolderIsCheckedAsAnyPicture()
    {
        const QString name = QStringLiteral("0123456789abcdef0123456789abcdef.png");
        const QString stored = QDir(AppGlobals::configDir).filePath(name);
        QVERIFY(HostilePictures::writeSolid(stored, 300, 300, LogoColour));
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 4);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), stored);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"),
                                QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(stored));
        Moved moved;
        moveHome(false, &moved);
        if (QTest::currentTestFailed())
            return;
        const QString current = QDir(AppGlobals::configDir).filePath(name);
        QVERIFY(QFile::remove(current));
        QVERIFY(HostilePictures::makeFifo(current));
        for (const char *use : {"report logo", "head text"})
            QTest::ignoreMessage(QtWarningMsg,
                                 QStringLiteral("%1 picture %2 not used: not a regular file")
                                     .arg(QLatin1String(use), current)
                                     .toUtf8()
                                     .constData());
        HostilePictures::FifoWatch watch(current);
        NReportHead head('A', 0);
        const QColor logo = insideOf(head, head.logoEdit());
        QVERIFY2(watch.finish(), "the head waited on the FIFO");
        QVERIFY2(logo.lightness() > 96 && logo.lightness() < 160, qPrintable(logo.name()));
        QVERIFY(head.textEdit()->toPlainText().contains(QStringLiteral("听力中心")));
        QVERIFY(!head.textEdit()->toHtml().contains(QStringLiteral("<img")));
    }
};

QTEST_MAIN(TestHeadPictures)
#include "tst_headpictures.moc"
