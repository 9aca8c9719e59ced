// Pages framed in an NDialog over the main window, opened with a mouse click
// on a button that takes the keyboard focus: Return where the page put the
// keys presses the page's OK button and no other.

#include "device/NAddDevicePage.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "reportcfg/NEditDiagnosticTmpl.h"
#include "settings/NCfgImportExport.h"
#include "settings/NNetworkCfg.h"
#include "subjects/NSubjectMsgDispSelect.h"
#include "users/TestStation.h"

#include <QPushButton>
#include <QtTest>

class TestFramedPageKeys : public QObject {
    Q_OBJECT

private slots:
    void returnPressesThePagesOk_data();
    void returnPressesThePagesOk();
};

namespace {

enum Page { Hl7Endpoint, SubjectSource, AddDevice, DiagnosisTemplate, Import, Export, Columns };

QWidget *makePage(Page kind, QWidget *frame)
{
    switch (kind) {
    case Hl7Endpoint: {
        auto *page = new NNetworkCfg(frame);
        page->setHL7Cfg(QStringLiteral("127.0.0.1"), QStringLiteral("6000"),
                        QStringLiteral("HIS"), false);
        return page;
    }
    case SubjectSource: {
        auto *page = new NNetworkCfg(frame);
        page->setSubjectCfg(false, false, QString(), QStringList());
        return page;
    }
    case AddDevice: {
        auto *page = new NAddDevicePage(frame);
        page->setFoundDevice(QStringLiteral("AB4C1234"), QStringLiteral("ttyUSB0"));
        return page;
    }
    case DiagnosisTemplate: {
        auto *page = new NEditDiagnosticTmpl(frame);
        page->setTemplate(true, QString(), QString(), QString());
        return page;
    }
    case Import:
        return new NCfgImportExport(true, frame);
    case Export:
        return new NCfgImportExport(false, frame);
    case Columns:
        return new NSubjectMsgDispSelect(QStringLiteral("101"), frame);
    }
    return nullptr;
}

} // namespace

void TestFramedPageKeys::returnPressesThePagesOk_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("ok");
    QTest::newRow("HL7 endpoint") << int(Hl7Endpoint) << "btnIpCfgSave";
    QTest::newRow("subject source") << int(SubjectSource) << "btnSubjectCfgSave";
    QTest::newRow("add device") << int(AddDevice) << "btnAdd";
    QTest::newRow("diagnosis template") << int(DiagnosisTemplate) << "btnSave";
    QTest::newRow("settings import") << int(Import) << "btnImport";
    QTest::newRow("settings export") << int(Export) << "btnExportSaveAs";
    QTest::newRow("subject list columns") << int(Columns) << "btnOk";
}

void TestFramedPageKeys::returnPressesThePagesOk()
{
    QFETCH(int, page);
    QFETCH(QString, ok);
    TestStation station;
    StandInMainDialog window;
    QVERIFY(window.showActive());
    QStringList pressed;
    bool keysSent = false;
    window.openWithMouse([&] {
        QVERIFY(window.opener->hasFocus());
        NDialog frame;
        QWidget *content = makePage(Page(page), &frame);
        frame.setContent(content, QStringLiteral("测试"), false, false);
        for (QPushButton *button : content->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this,
                    [&pressed, button] { pressed << button->objectName(); });
        whenRunning([&] {
            const auto end = qScopeGuard([&] {
                if (frame.isVisible())
                    frame.reject();
            });
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && content->isAncestorOf(focused));
            keysSent = true;
            QTest::keyClick(focused, Qt::Key_Return);
        });
        frame.exec();
    });
    QVERIFY(keysSent);
    QCOMPARE(pressed, QStringList{ok});
}

QTEST_MAIN(TestFramedPageKeys)
#include "tst_framedpagekeys.moc"
