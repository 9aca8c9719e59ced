// Every report layout page saved where its settings file cannot be written:
// a link planted in the file's place and a disk that fills up. The save is
// refused with the writer's own words after "保存失败：" (the file named; a
// link "未写入", as every writer says it, never "未读取"), the page stays
// open and the file, or the link's target, keeps its bytes.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/FileSizeLimit.h"
#include "common/GlobalHelpers.h"
#include "common/WholeFile.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NAudiometerReportInfoEdit.h"
#include "reportcfg/NOAEReportInfoEdit.h"
#include "reportcfg/NONIDReportInfoEdit.h"
#include "reportcfg/NReportCfg.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reportcfg/NReportONIDChartCfg.h"
#include "reportcfg/NReportPureToneChartCfg.h"
#include "reportcfg/NReportSubjectEdit.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using PageMaker = std::function<QWidget *(QWidget *)>;

// How to build one page under test: the device category it belongs to, and a maker that hands the
// new page to the given parent, which then owns it. The category has to be put in AppGlobals
// before the maker runs.
struct LayoutPage {
    char category;
    PageMaker make;
};

// A name that matches no branch gives the print page. That is how the "print page" row gets there,
// and a misspelt row name would silently test that page too.
LayoutPage layoutPage(const QString &name)
{
    if (name == QLatin1String("subject"))
        return {'A', [](QWidget *p) { return new NReportSubjectEdit(1, p); }};
    if (name == QLatin1String("head"))
        return {'C', [](QWidget *p) { return new NReportHeadEdit(0, p); }};
    if (name == QLatin1String("pure-tone chart"))
        return {'A', [](QWidget *p) { return new NReportPureToneChartCfg(p); }};
    if (name == QLatin1String("onid chart"))
        return {'A', [](QWidget *p) { return new NReportONIDChartCfg(p); }};
    if (name == QLatin1String("pure-tone info"))
        return {'A', [](QWidget *p) { return new NAudiometerReportInfoEdit(p); }};
    if (name == QLatin1String("onid info"))
        return {'A', [](QWidget *p) { return new NONIDReportInfoEdit(p); }};
    if (name == QLatin1String("oae info"))
        return {'C', [](QWidget *p) { return new NOAEReportInfoEdit(p); }};
    return {'A', [](QWidget *p) { return new NReportCfg(p); }};
}

// Removes all whitespace, line breaks included, so that the way a notice is wrapped does not
// affect the comparison. Both sides of a comparison have to go through it.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// One data-driven test runs eight pages against two kinds of failure, 16 rows in all. Each row
// blocks the settings file, clicks Save in a dialog holding the page, then checks the notice, the
// dialog's result and the bytes on disk. The station is new for each row, so a link planted by one
// does not reach the next.
class TestReportCfgSaveFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { failOnUnboundSlots(); }
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    void unwritableSettingsAreNamedWithTheWritersReason_data();
    void unwritableSettingsAreNamedWithTheWritersReason();

private:
    std::unique_ptr<ReportStation> station;
};

void TestReportCfgSaveFailures::unwritableSettingsAreNamedWithTheWritersReason_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("link");
    // These names must match the strings compared in layoutPage.
    for (const char *page : {"subject", "head", "pure-tone chart", "onid chart", "pure-tone info",
                             "onid info", "oae info", "print page"}) {
        QTest::addRow("%s, link", page) << QString::fromLatin1(page) << true;
        QTest::addRow("%s, full disk", page) << QString::fromLatin1(page) << false;
    }
}

void TestReportCfgSaveFailures::unwritableSettingsAreNamedWithTheWritersReason()
{
    QFETCH(QString, page);
    QFETCH(bool, link);
    const LayoutPage kind = layoutPage(page);
    AppGlobals::deviceCategory = kind.category;
    const QString ini = categoryIniPath(kind.category);
    const QString target = QDir(station->home.path()).filePath(QStringLiteral("elsewhere.ini"));
    // For the link, the real file moves to elsewhere.ini and a link takes its place. For the full
    // disk, the settings file stays and elsewhere.ini is only a copy. Either way the target holds
    // the initial bytes, so it can be read for both.
    if (link) {
        QVERIFY(QFile::rename(ini, target));
        QVERIFY(QFile::link(target, ini));
    } else {
        QVERIFY(QFile::copy(ini, target));
    }
    const QByteArray before = fileBytes(target);

    NDialog dialog(nullptr);
    QWidget *editor = kind.make(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    dialog.show();
    // -1 is neither Rejected (0) nor Accepted (1), so if the save closes the dialog with either
    // result, the check below sees it.
    dialog.setResult(-1);
    QStringList notices;
    QTimer watcher;
    // Set up before the click, so that a notice raised during the save is collected.
    readNotices(watcher, notices);
    {
        // Smaller than the file: its new copy cannot be written whole.
        std::unique_ptr<FileSizeLimit> fullDisk;
        // Half the settings file's size: a 2000-byte file would give a limit of 1000. The limit
        // ends with this block, so it covers the click and not the checks after it.
        if (!link)
            fullDisk = std::make_unique<FileSizeLimit>(before.size() / 2);
        click(editor, "btnSave");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), 20000);
    const QString notice = withoutSpaces(notices.join(QString()));
    QVERIFY2(notice.startsWith(QStringLiteral("保存失败：")), qPrintable(notice));
    if (link) {
        QCOMPARE(notice, withoutSpaces(ReportCfgSupport::saveFailedText(WholeFile::linkRefusal(ini))));
    } else {
        // The file named is the settings file, or the head picture written before it.
        QVERIFY2(notice.contains(withoutSpaces(QDir::toNativeSeparators(AppGlobals::configDir))),
                 qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("未能写入")), qPrintable(notice));
    }
    QVERIFY2(!notice.contains(QStringLiteral("读取")), qPrintable(notice));
    QCOMPARE(dialog.result(), -1);
    // With a link the target is read, which shows that nothing was written through it.
    QCOMPARE(fileBytes(link ? target : ini), before);
}

QTEST_MAIN(TestReportCfgSaveFailures)
#include "tst_reportcfgsavefailures.moc"
