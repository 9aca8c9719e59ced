// The report print page on a station where CUPS offers no printer (its
// server socket leads nowhere): empty lists, the stored printer and paper
// kept on save,
// the test print skipped, nothing crashes.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/GlobalHelpers.h"
#include "reportcfg/NReportCfg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestReportCfgNoPrinter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        failOnUnboundSlots();
        qputenv("CUPS_SERVER", QFile::encodeName(socketDir.filePath("none.sock")));
    }

    void saveKeepsTheStoredPaperAndTestPrintIsSkipped()
    {
        ReportStation station;
        ReportStation::setValue('A', "Print/Printer", QStringLiteral("ward-printer"));
        ReportStation::setValue('A', "Print/PaperId", int(QPageSize::A5));
        NReportCfg page;
        page.resize(1100, 760);
        page.reloadCfg();
        page.show();
        QVERIFY(previewSettles(&page));
        QCOMPARE(page.findChild<QComboBox *>("comboBoxPrinter")->count(), 0);
        QCOMPARE(page.findChild<QComboBox *>("comboBoxPaper")->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!page.preview().isNull(), PreviewWaitMs);

        click(&page, "btnPrinterTest"); // says there is no printer, prints nothing
        page.findChild<QDoubleSpinBox *>("doubleSpinLeft")->setValue(5);
        QSignalSpy back(&page, &NReportCfg::signal_cfgBack);
        click(&page, "btnSave");
        QCOMPARE(back.count(), 1);
        const QJsonObject group = iniGroup(categoryIniPath('A'), "Print");
        QCOMPARE(iniValue(group, "Printer"), QStringLiteral("ward-printer"));
        QCOMPARE(iniValue(group, "PaperId").toInt(), int(QPageSize::A5));
        QCOMPARE(iniValue(group, "Margins_Left").toDouble(), 5.0);
    }

private:
    QTemporaryDir socketDir;
};

QTEST_MAIN(TestReportCfgNoPrinter)
#include "tst_reportcfgnoprinter.moc"
