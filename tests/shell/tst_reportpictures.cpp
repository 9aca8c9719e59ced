// The real station with a report head whose text names two pictures: a small
// blue one and a red one just over the picture limit, both plain PNGs that
// decode. The device settings page composes its report preview with the
// words and the small picture, and without the large one. A data folder
// moved to another path keeps the head's pictures on the reports.

#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/GlobalHelpers.h"
#include "common/HostilePictures.h"
#include "common/PictureFile.h"
#include "common/SettingsFile.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QUrl>
#include <QtTest>

#include <cmath>

namespace {

// A picture of one colour; a single colour packs into a few kilobytes.
bool writeSolid(const QString &path, int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// The pixels of the screenshot that show the colour, scaling aside.
QRect areaOf(const QImage &image, QRgb colour, int *count)
{
    QRect area;
    *count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8
                && std::abs(qBlue(p) - qBlue(colour)) <= 8) {
                area |= QRect(x, y, 1, 1);
                ++*count;
            }
        }
    }
    return area;
}

// The pixels of a part of the picture within tolerance of the colour.
int pixelsNear(const QImage &image, const QRect &part, QRgb colour, int tolerance)
{
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) <= tolerance
                     && std::abs(qGreen(p) - qGreen(colour)) <= tolerance
                     && std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    }
    return count;
}

} // namespace

class TestReportPictures : public QObject {
    Q_OBJECT

private slots:
    void headTextPicturesPassThePictureLimit()
    {
        TonvelaRunner runner;
        runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
        // The first session makes the database and the settings files.
        QCOMPARE(runner.run(), 0);
        QVERIFY(StationDatabase(runner).storeDoctor());
        // One row over the limit each way: decoded it would fill the head.
        const int largeSide = int(std::sqrt(double(PictureFile::maxPixels))) + 1;
        const QString large = QDir(runner.home()).filePath(QStringLiteral("large.png"));
        const QString small = QDir(runner.home()).filePath(QStringLiteral("small.png"));
        QVERIFY(writeSolid(large, largeSide, qRgb(255, 0, 0)));
        QVERIFY(writeSolid(small, 64, qRgb(0, 0, 255)));
        {
            SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
            ini.setValue(QStringLiteral("Report_Head/HeadMode"), 2);
            ini.setValue(QStringLiteral("Report_Head/Text"),
                         QStringLiteral("<p>听力中心<img src=\"%1\"><img src=\"%2\">检查报告</p>")
                             .arg(QUrl::fromLocalFile(small).toString(),
                                  QUrl::fromLocalFile(large).toString()));
            QVERIFY(ini.flush());
        }

        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_CONFIG"), QStringLiteral("1"));
        QCOMPARE(runner.run(QStringList(), 60000), 0);
        QVERIFY(runner.waitForFile(QStringLiteral("config.png"), 1000));
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        runner.keepOutput(QStringLiteral("config.png"),
                          QStringLiteral("config-head-text-pictures.png"));
        const QImage shown(QDir(runner.output()).filePath(QStringLiteral("config.png")));
        QVERIFY(!shown.isNull());

        int red = 0, blue = 0;
        const QRect redArea = areaOf(shown, qRgb(255, 0, 0), &red);
        const QRect blueArea = areaOf(shown, qRgb(0, 0, 255), &blue);
        qInfo("red %d px in %d,%d %dx%d; blue %d px in %d,%d %dx%d", red, redArea.x(),
              redArea.y(), redArea.width(), redArea.height(), blue, blueArea.x(), blueArea.y(),
              blueArea.width(), blueArea.height());
        // The large picture is left out ...
        QCOMPARE(red, 0);
        // ... the small one is drawn, a square scaled down with the page ...
        QVERIFY2(blue >= 100, qPrintable(QString::number(blue)));
        QVERIFY(std::abs(blueArea.width() - blueArea.height()) <= 2);
        // ... between the words before and after it, small strokes on its line.
        const auto inked = [&shown, &blueArea](int from, int to) {
            int count = 0;
            for (int y = blueArea.top(); y <= blueArea.bottom() + 4; ++y)
                for (int x = qMax(0, from); x < qMin(shown.width(), to); ++x)
                    count += qGray(shown.pixel(x, y)) < 200;
            return count;
        };
        const int before = inked(blueArea.left() - 40, blueArea.left());
        const int after = inked(blueArea.right() + 1, blueArea.right() + 41);
        qInfo("inked beside the small picture: %d before, %d after", before, after);
        QVERIFY(before >= 15);
        QVERIFY(after >= 15);
        // The stored text keeps what it named.
        SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
        const QString text = ini.value(QStringLiteral("Report_Head/Text")).toString();
        QVERIFY(text.contains(QStringLiteral("听力中心")));
        QVERIFY(text.contains(QStringLiteral("large.png")));
    }

    // A FIFO and an SVG naming a picture over the limit, named as the logo,
    // the head picture, a picture of the head text and a table's background:
    // the station logs in and composes the device page's report preview at
    // once, with the words and the placeholders.
    void fifoAndSvgNamedAsPicturesNeitherHangNorDecode()
    {
        TonvelaRunner runner;
        runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
        QCOMPARE(runner.run(), 0);
        QVERIFY(StationDatabase(runner).storeDoctor());
        const QDir home(runner.home());
        const QString fifo = home.filePath(QStringLiteral("fifo.png"));
        QVERIFY(HostilePictures::makeFifo(fifo));
        const QString over = home.filePath(QStringLiteral("over.png"));
        QVERIFY(writeSolid(over, int(std::sqrt(double(PictureFile::maxPixels))) + 1, qRgb(255, 0, 0)));
        const QString svg = home.filePath(QStringLiteral("names-over.svg"));
        QVERIFY(HostilePictures::writeBytes(
            svg, HostilePictures::svgNaming(QUrl::fromLocalFile(over).toString())));
        {
            SettingsFile ini(home.filePath(QStringLiteral("config/audiometer.ini")));
            ini.setValue(QStringLiteral("Report_Head/HeadMode"), 5);
            ini.setValue(QStringLiteral("Report_Head/Logo_FileName"), fifo);
            ini.setValue(QStringLiteral("Report_Head/Pictrue_FileName"), svg);
            ini.setValue(QStringLiteral("Report_Head/Text"),
                         QStringLiteral("<p>听力中心<img src=\"%1\"><img src=\"%2\"></p>"
                                        "<table background=\"%1\"><tr><td>检查报告</td></tr></table>")
                             .arg(QUrl::fromLocalFile(fifo).toString(),
                                  QUrl::fromLocalFile(svg).toString()));
            QVERIFY(ini.flush());
        }
        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_CONFIG"), QStringLiteral("1"));
        HostilePictures::FifoWatch watch(fifo, 30000);
        QCOMPARE(runner.run(QStringList(), 60000), 0);
        QVERIFY2(watch.finish(), "the station waited on the FIFO");
        QVERIFY(runner.waitForFile(QStringLiteral("config.png"), 1000));
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        runner.keepOutput(QStringLiteral("config.png"),
                          QStringLiteral("config-head-fifo-and-svg.png"));
        const QImage shown(QDir(runner.output()).filePath(QStringLiteral("config.png")));
        QVERIFY(!shown.isNull());
        int red = 0;
        areaOf(shown, qRgb(255, 0, 0), &red);
        QCOMPARE(red, 0);
    }

    // A station's data folder copied to another path with the old one
    // removed (a backup put back on a new computer): the station started on
    // the copy exports a report that shows the logo, the picture and the
    // head text's picture it had copied beside its settings, where the
    // grey placeholders would be without them. Also where the configuration
    // folder is a link to a folder beside it (config -> ../store/cfgstore)
    // and the head names its copies through the folder the link leads to,
    // the store copied along.
    void movedDataFolderKeepsTheHeadPictures_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("configuration folder") << false;
        QTest::newRow("linked configuration folder, copies named where it led") << true;
    }
    void movedDataFolderKeepsTheHeadPictures()
    {
        QFETCH(bool, linked);
        TonvelaRunner runner;
        const QDir top(runner.home());
        // What is copied: the data folder, or the folder holding it and the
        // store its configuration folder leads to.
        const QString oldSite = top.filePath(QStringLiteral("site"));
        const QString newSite = top.filePath(QStringLiteral("new-disk/site"));
        const QString oldHome = QDir(oldSite).filePath(QStringLiteral("station"));
        const QString newHome = QDir(newSite).filePath(QStringLiteral("station"));
        const QDir oldConfig(QDir(oldHome).filePath(QStringLiteral("config")));
        // Where the station's copies are named.
        const QDir named(linked ? QDir(oldSite).filePath(QStringLiteral("store/cfgstore"))
                                : oldConfig.path());
        QVERIFY(QDir().mkpath(named.path()));
        if (linked) {
            QVERIFY(QDir().mkpath(oldHome));
            QVERIFY(QFile::link(QStringLiteral("../store/cfgstore"), oldConfig.path()));
        }
        {
            SettingsFile system(oldConfig.filePath(QStringLiteral("system.ini")));
            system.setValue(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
            QVERIFY(system.flush());
        }
        runner.setEnv(QStringLiteral("TONVELA_HOME"), oldHome);
        QCOMPARE(runner.run(), 0);
        QVERIFY(StationDatabase(oldHome).storeDoctorSubjectAndTest());
        // The head's pictures as the station copies them: PNGs named by 32
        // hexadecimal digits in its configuration folder (or where its link
        // leads), named by path.
        const QString logo = named.filePath(newUuidText() + QStringLiteral(".png"));
        const QString picture = named.filePath(newUuidText() + QStringLiteral(".png"));
        const QString textPicture = named.filePath(newUuidText() + QStringLiteral(".png"));
        QVERIFY(HostilePictures::writeSolid(logo, 300, 300, qRgb(220, 0, 0)));
        QVERIFY(HostilePictures::writeSolid(picture, 900, 300, qRgb(0, 160, 0)));
        QVERIFY(HostilePictures::writeSolid(textPicture, 80, 80, qRgb(0, 0, 220)));
        {
            SettingsFile ini(oldConfig.filePath(QStringLiteral("audiometer.ini")));
            ini.setValue(QStringLiteral("Report_Head/HeadMode"), 5);
            ini.setValue(QStringLiteral("Report_Head/Logo_FileName"), logo);
            ini.setValue(QStringLiteral("Report_Head/Pictrue_FileName"), picture);
            ini.setValue(QStringLiteral("Report_Head/Text"),
                         QStringLiteral("<p>听力中心<img src=\"%1\" />检查报告</p>").arg(textPicture));
            QVERIFY(ini.flush());
        }
        QVERIFY(top.mkpath(QStringLiteral("new-disk")));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), oldSite, newSite}),
                 0);
        QVERIFY(QDir(oldSite).removeRecursively());
        QCOMPARE(QFileInfo(QDir(newHome).filePath(QStringLiteral("config"))).isSymLink(), linked);

        runner.setEnv(QStringLiteral("TONVELA_HOME"), newHome);
        runner.newOutput();
        const QString pdf = top.filePath(QStringLiteral("report.pdf"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_RECORD"), QStringLiteral("1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_EXPORT"), pdf);
        QCOMPARE(runner.run(QStringList(), 120000), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        QVERIFY(QFileInfo(pdf).isFile());
        // Read back as a reader of the PDF sees it.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                      QStringLiteral("-singlefile"), pdf,
                      QDir(runner.output()).filePath(QStringLiteral("report"))});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        runner.keepOutput(QStringLiteral("report.png"),
                          linked ? QStringLiteral("shell_moved_linked_home_report.png")
                                 : QStringLiteral("shell_moved_home_report.png"));
        const QImage page(QDir(runner.output()).filePath(QStringLiteral("report.png")));
        QVERIFY(!page.isNull());
        // The head: the page's top quarter (the audiograms below draw red and
        // blue).
        const QRect head(0, 0, page.width(), page.height() / 4);
        const int red = pixelsNear(page, head, qRgb(220, 0, 0), 24);
        const int green = pixelsNear(page, head, qRgb(0, 160, 0), 24);
        const int blue = pixelsNear(page, head, qRgb(0, 0, 220), 24);
        const int grey = pixelsNear(page, head, qRgb(127, 127, 127), 16);
        qInfo("page %dx%d: head red %d, green %d, blue %d, grey %d pixels", page.width(),
              page.height(), red, green, blue, grey);
        // At 50 dpi the logo's box is about 80 pixels square, the picture's
        // about 300 by 80, the text's picture about 30 square.
        QVERIFY(red >= 60 * 60);
        QVERIFY(green >= 200 * 60);
        QVERIFY(blue >= 25 * 25);
        QVERIFY(grey < 20 * 20);
        // The stored names stay as they were.
        SettingsFile ini(QDir(newHome).filePath(QStringLiteral("config/audiometer.ini")));
        QCOMPARE(ini.value(QStringLiteral("Report_Head/Logo_FileName")).toString(), logo);
        QCOMPARE(ini.value(QStringLiteral("Report_Head/Pictrue_FileName")).toString(), picture);
        QVERIFY(ini.value(QStringLiteral("Report_Head/Text")).toString().contains(textPicture));
    }
};

QTEST_MAIN(TestReportPictures)
#include "tst_reportpictures.moc"
