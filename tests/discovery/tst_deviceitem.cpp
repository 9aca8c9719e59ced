// The device list row, the add-device page and the serial-port page.
#include "DialogDriver.h"
#include "PageLook.h"
#include "storage_schema/DatabaseFixture.h"

#include "common/AppGlobals.h"
#include "device/DeviceNames.h"
#include "device/NAddDevicePage.h"
#include "device/NSerialPortsPage.h"
#include "device/PortIdentities.h"
#include "device/SerialPortOverview.h"
#include "nControls/NDialog.h"
#include "nControls/NItemDeviceInfo.h"
#include "storage/DatabaseSchema.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QHeaderView>
#include <QtTest>

namespace {

// The child is found by its Qt object name and used without a null check, so a name passed here
// must belong to a QLabel inside the widget.
QString labelText(QWidget *widget, const char *name)
{
    return widget->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// Uses isHidden() instead of isVisible() because the rows in rowButtons() never appear on screen.
// A child of a window that is not shown is invisible anyway, while isHidden() still tells whether
// the button itself was hidden.
bool buttonShown(QWidget *widget, const char *name)
{
    return !widget->findChild<QPushButton *>(QString::fromLatin1(name))->isHidden();
}

// Which of the row's three buttons are shown: add, connect, remove.
QString buttons(NItemDeviceInfo &row)
{
    // Every button has a fixed place and a hidden one leaves a dash, so the result is three
    // characters long. A row with connect and remove but no add button gives "-CR".
    return QString::fromLatin1(buttonShown(&row, "btnAddDevice") ? "A" : "-") +
           QString::fromLatin1(buttonShown(&row, "btnConnect") ? "C" : "-") +
           QString::fromLatin1(buttonShown(&row, "btnRemove") ? "R" : "-");
}

} // namespace

// Qt Test calls the private slots by itself. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per table row, with init() before and cleanup() after each
// run.
class TestDeviceItem : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowButtons_data();
    void rowButtons();
    void stateText_data();
    void stateText();
    void removeQuestion_data();
    void removeQuestion();
    void removalAsksFirst_data();
    void removalAsksFirst();

    void defaultName_data();
    void defaultName();
    void addPageStoresTheFoundDevice_data();
    void addPageStoresTheFoundDevice();
    void addPageRefuses_data();
    void addPageRefuses();
    void addPageCancelStoresNothing();
    void typedSerialIsUpperCased();
    void insertFailureKeepsThePageOpen();

    void serialPortPage();
    void serialPortTableFillsItsWidthAfterRefresh();
    void renderPages_data();
    void renderPages();
    void hoveredRowDiffersFromTheDeviceInUse();

private:
    // Owned by hand: made in init() and deleted in cleanup(), so every data row starts with a
    // database of its own.
    DatabaseFixture *db = nullptr;
};

void TestDeviceItem::init()
{
    db = new DatabaseFixture;
    QVERIFY(db->open());
    // The table is built from the program's own schema text, so the tests meet the real columns
    // and constraints. insertFailureKeepsThePageOpen() depends on the unique name that this schema
    // demands.
    QVERIFY(db->run(createTableSql(QStringLiteral("TDeviceInfo"))));
    // The texts expected in most tests below are the Chinese ones, so the language is set before
    // any widget is made.
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::deviceCategory = 'A';
    AppGlobals::devices.clear();
}

void TestDeviceItem::cleanup()
{
    delete db;
    db = nullptr;
    // The device map is global and would outlive the test. Entries left in it would change the
    // default names and the duplicate check of the next one.
    AppGlobals::devices.clear();
}

// The mode column picks the setup call in rowButtons() and is also compared with row.mode(), so 0,
// 1 and 2 must stay equal to the row's own mode values for stored, found and unknown.
void TestDeviceItem::rowButtons_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");

    // Steps: o = probe success, f = probe failure, s = selected, d = deselected.
    QTest::newRow("fresh stored device") << 0 << ""
                                         << "--R";
    QTest::newRow("stored device answers") << 0 << "o"
                                           << "-CR";
    // A successful probe brings up the connect button, and selecting the row takes it away again,
    // since the device is already the one in use.
    QTest::newRow("stored device in use") << 0 << "os"
                                          << "--R";
    // Traced: o shows connect, s hides it, f records a failure and d releases the row. Connect
    // stays hidden at the end because the last probe failed, even though the row is no longer
    // selected.
    QTest::newRow("in use, then fails, then released") << 0 << "osfd"
                                                       << "--R";
    QTest::newRow("found device answers") << 1 << ""
                                          << "A--";
    QTest::newRow("found device fails") << 1 << "f"
                                        << "---";
    QTest::newRow("found device answers again") << 1 << "fo"
                                                << "A--";
    QTest::newRow("unknown port") << 2 << ""
                                  << "---";
    // Neither an answer nor a selection gives an unknown port any button.
    QTest::newRow("unknown port answers") << 2 << "os"
                                          << "---";
}

void TestDeviceItem::rowButtons()
{
    QFETCH(int, mode);
    QFETCH(QString, steps);
    QFETCH(QString, shown);

    NItemDeviceInfo row;
    const QString port = QStringLiteral("/dev/ttyUSB0");
    if (mode == 0)
        row.setDeviceInfo(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    else if (mode == 1)
        row.setFoundDevice(port, QStringLiteral("AB4C1234"), QStringLiteral("通信正常"));
    else
        row.setUnknownPort(port, QStringLiteral("无法识别该串口"));
    // The steps run from left to right on the same row, so a result may depend on what earlier
    // steps left behind.
    for (const QChar step : steps) {
        if (step == QLatin1Char('o'))
            row.setConnectState(true, QStringLiteral("通信正常"), port);
        else if (step == QLatin1Char('f'))
            row.setConnectState(false, QStringLiteral("设备响应超时"), port);
        else
            row.setSelected(step == QLatin1Char('s'));
    }
    QCOMPARE(buttons(row), shown);
    // Probe results and selection must not turn a row into another kind: its mode is still the one
    // given at setup.
    QCOMPARE(row.mode(), mode);
}

void TestDeviceItem::stateText_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Port and text are joined by a plain colon. With no port, as in the next data row, the colon
    // goes too, so the label does not begin with one.
    QTest::newRow("port and text") << "COM3"
                                   << "通信正常"
                                   << "COM3:通信正常";
    QTest::newRow("text alone") << ""
                                << "设备连接超时"
                                << "设备连接超时";
    QTest::newRow("cleared") << ""
                             << ""
                             << "";
}

void TestDeviceItem::stateText()
{
    QFETCH(QString, port);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    NItemDeviceInfo row;
    row.setDeviceInfo(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    // A successful state on another port comes first, so that the second call has something to
    // replace. If it kept the old port when given an empty one, "ttyUSB9" would still turn up in
    // the label or in comName().
    row.setConnectState(true, QStringLiteral("通信正常"), QStringLiteral("ttyUSB9"));
    row.setConnectState(false, text, port);
    QCOMPARE(labelText(&row, "labelState"), shown);
    QCOMPARE(row.comName(), port);
}

void TestDeviceItem::removeQuestion_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("question");
    QTest::newRow("zh") << "zh"
                        << "确定要删除设备ZR774(2)[AB4C1234]吗？";
    QTest::newRow("en") << "en"
                        << "Are you sure you want to delete the device ZR774(2)[AB4C1234]?";
    // A language without a wording of its own gives an empty question, not one in a default
    // language.
    QTest::newRow("other") << "fr"
                           << "";
}

void TestDeviceItem::removeQuestion()
{
    QFETCH(QString, language);
    QFETCH(QString, question);
    // The function is static and gets its language as an argument, so this test needs neither a
    // row nor the global language.
    QCOMPARE(NItemDeviceInfo::removeQuestion(language, QStringLiteral("ZR774(2)"),
                                             QStringLiteral("AB4C1234")),
             question);
}

void TestDeviceItem::removalAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestDeviceItem::removalAsksFirst()
{
    QFETCH(bool, confirm);
    NItemDeviceInfo row;
    row.setDeviceInfo(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    // The spy has to be connected before the click, as it records only signals sent after it was
    // made.
    QSignalSpy removed(&row, &NItemDeviceInfo::signal_devRemove);
    QString question;
    QString confirmText;
    // The handler is set up before the click because the question dialog is opened and answered
    // while mouseClick() is still running. The checks after the click read what the handler
    // stored.
    whenDialogShows([&](QDialog *dialog) {
        question = findIn<QLabel>(dialog, "labelQuestion")->text();
        auto *button =
            findIn<QPushButton>(dialog, confirm ? "btnQuestion_confirm" : "btnQuestion_cancel");
        // Both texts are copied out before the button is clicked, while the dialog is still open.
        confirmText = findIn<QPushButton>(dialog, "btnQuestion_confirm")->text();
        button->click();
    });
    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("btnRemove")), Qt::LeftButton);
    QCOMPARE(question, QStringLiteral("确定要删除设备ZR774[AB4C1234]吗？"));
    QCOMPARE(confirmText, QStringLiteral("删除"));
    // The signal is the row's whole answer to a confirmed removal as seen here: one signal with
    // the serial number, and none after a cancel.
    QCOMPARE(removed.count(), confirm ? 1 : 0);
    if (confirm)
        QCOMPARE(removed.first().at(0).toString(), QStringLiteral("AB4C1234"));
}

void TestDeviceItem::defaultName_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");
    QTest::newRow("none of the model") << QStringList{"KQ51"} << "ZR774";
    QTest::newRow("bare name taken") << QStringList{"ZR774"} << "ZR774(2)";
    // The lowest free number is taken, not the highest plus one: with the bare name and (3) in
    // use, the next name is (2).
    QTest::newRow("gap at 2") << QStringList{"ZR774", "ZR774(3)"} << "ZR774(2)";
    // The bare name stands for number 1, so it is given out when free, even if (2) is already
    // taken.
    QTest::newRow("only 2") << QStringList{"ZR774(2)"} << "ZR774";
    // The stored names are deliberately out of order: the result must not depend on the order in
    // which they are passed.
    QTest::newRow("1 to 3 taken") << QStringList{"ZR774(3)", "ZR774", "ZR774(2)"} << "ZR774(4)";
    QTest::newRow("other model's numbers") << QStringList{"ZR770", "ZR770(2)"} << "ZR774";
}

void TestDeviceItem::defaultName()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QCOMPARE(defaultDeviceName(QStringLiteral("ZR774"), stored), name);
}

// The expected ZR77 names end in the third character of the serial number: AB4C1234 gives ZR774,
// and the markup serial gives ZR77> because its third character is the closing bracket.
void TestDeviceItem::addPageStoresTheFoundDevice_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::newRow("audiometer") << "AB4C1234"
                                << "ZR774(2)"
                                << "A";
    // The category follows the serial number, not the program's setting: C is expected here
    // although init() sets deviceCategory to 'A'.
    QTest::newRow("screener") << "C2ABC1234"
                              << "KQ52"
                              << "C";
    // Serial numbers come from the devices: whatever they hold is data.
    QTest::newRow("quote and SQL") << "A'B;--1x"
                                   << "ZR77B"
                                   << "A";
    QTest::newRow("markup") << "<b>1</b>"
                            << "ZR77>"
                            << "A";
    // Four characters are enough for a name here: the expected KQ52 is the same as for the
    // full-length C2ABC1234.
    QTest::newRow("too short to name a model") << "C2AB"
                                               << "KQ52"
                                               << "C";
}

void TestDeviceItem::addPageStoresTheFoundDevice()
{
    QFETCH(QString, sn);
    QFETCH(QString, name);
    QFETCH(QString, category);
    // This entry takes the bare name ZR774, which is why the audiometer row expects ZR774(2). It
    // is put in the map and not in the table, so the default name must be worked out from the map.
    AppGlobals::devices.insert(QStringLiteral("XX4C0001"), QStringLiteral("ZR774"));

    NDialog dialog(nullptr);
    NAddDevicePage page(&dialog);
    page.setFoundDevice(sn, QStringLiteral("/dev/ttyUSB0"));
    dialog.setContent(&page, QStringLiteral("添加新设备"), false, false);
    auto *edit = page.findChild<QLineEdit *>(QStringLiteral("editSN"));
    // A serial number reported by the device cannot be edited on the page; it is shown exactly as
    // it came, quotes and markup included.
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->text(), sn);
    QCOMPARE(labelText(&page, "labelConnectCfg"), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(labelText(&page, "labelConnectCfgName"), QStringLiteral("串口："));

    // exec() blocks until the dialog closes, so the click on the add button has to be arranged
    // beforehand.
    whenDialogShows([](QDialog *d) { findIn<QPushButton>(d, "btnAdd")->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(page.deviceName(), name);
    // Adding must update both copies of the device list: the global map checked here and the table
    // checked next.
    QCOMPARE(AppGlobals::devices.value(sn), name);
    // The whole row is compared, so a serial number with quotes or SQL in it must arrive unchanged
    // as one value. LastUsed stays NULL because adding a device on this page does not count as
    // using it.
    QCOMPARE(db->rows(QStringLiteral("select SN,Alias,Category,LastUsed from TDeviceInfo "
                                     "where Alias<>'ZR774'")),
             QList<QStringList>({{sn, name, category, QStringLiteral("<NULL>")}}));
    // A successful insert shows the user no message; insertFailureKeepsThePageOpen() checks the
    // opposite case.
    QVERIFY(db->shownTexts.isEmpty());
}

void TestDeviceItem::addPageRefuses_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << ""
                           << "序列号不能为空";
    QTest::newRow("already stored") << "AB4C1234"
                                    << "序列号已存在";
}

void TestDeviceItem::addPageRefuses()
{
    QFETCH(QString, sn);
    QFETCH(QString, error);
    // The serial number is known to the map while the table stays empty, so the second data row
    // can be refused only by looking at the map. The entry is made for the empty serial too, hence
    // the size of 1 expected at the end of both runs.
    AppGlobals::devices.insert(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    NDialog dialog(nullptr);
    NAddDevicePage page(&dialog);
    // setFoundDevice() is not called here, so the page is used as for a serial number entered by
    // hand.
    page.findChild<QLineEdit *>(QStringLiteral("editSN"))->setText(sn);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
    QCOMPARE(labelText(&page, "labelErr"), error);
    // The red border marks the field at fault, in addition to the message in the label.
    QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("editSN"))->styleSheet(),
             QStringLiteral("QLineEdit{border:1px solid red }"));
    QCOMPARE(db->value(QStringLiteral("select count(*) from TDeviceInfo")), QStringLiteral("0"));
    QCOMPARE(AppGlobals::devices.size(), 1);
}

void TestDeviceItem::addPageCancelStoresNothing()
{
    NDialog dialog(nullptr);
    NAddDevicePage page(&dialog);
    page.setFoundDevice(QStringLiteral("AB4C1234"), QStringLiteral("/dev/ttyUSB0"));
    dialog.setContent(&page, QStringLiteral("添加新设备"), false, false);
    whenDialogShows([](QDialog *d) { findIn<QPushButton>(d, "btnCancel")->click(); });
    // Cancelling ends the dialog as rejected and must leave both the map and the table as empty as
    // init() made them.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(AppGlobals::devices.isEmpty());
    QCOMPARE(db->value(QStringLiteral("select count(*) from TDeviceInfo")), QStringLiteral("0"));
}

void TestDeviceItem::typedSerialIsUpperCased()
{
    NAddDevicePage page;
    auto *edit = page.findChild<QLineEdit *>(QStringLiteral("editSN"));
    edit->setFocus();
    // The keys are sent one at a time, so the field's input rules apply as they do for a user. The
    // dash and the hash sign are dropped, which leaves eight characters.
    QTest::keyClicks(edit, QStringLiteral("ab4c-12#34"));
    // Only letters and digits, upper-cased as typed.
    QCOMPARE(edit->text(), QStringLiteral("AB4C1234"));
    // Return makes the page work out the name for the typed serial number; its third character, 4,
    // gives ZR774.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(labelText(&page, "labelAlias"), QStringLiteral("ZR774"));
    // At most ten characters, the width of the column.
    QTest::keyClicks(edit, QStringLiteral("xyzw"));
    // Eight characters are already there, so of the four typed only x and y fit and the last two
    // are dropped.
    QCOMPARE(edit->text(), QStringLiteral("AB4C1234XY"));
}

void TestDeviceItem::insertFailureKeepsThePageOpen()
{
    // The name is unique over both categories: a screener already holds it.
    QVERIFY(db->run(QStringLiteral("insert into TDeviceInfo(SN,Alias,Category) "
                                   "values('C2ABC0001','ZR774','C')")));
    NDialog dialog(nullptr);
    NAddDevicePage page(&dialog);
    page.setFoundDevice(QStringLiteral("AB4C1234"), QStringLiteral("/dev/ttyUSB0"));
    // The map is empty, so the page finds the name ZR774 free and goes on to the insert. The clash
    // shows up only in the database, which makes the insert fail.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
    QCOMPARE(db->shownTitles.size(), 1);
    // The map must gain the device only once it is stored; otherwise the program would list a
    // device that is missing after the next start.
    QVERIFY(AppGlobals::devices.isEmpty());
    // QDialog::Accepted is 1, so a result of 0 shows that the failed insert did not accept the
    // dialog.
    QCOMPARE(dialog.result(), 0);
}

void TestDeviceItem::serialPortPage()
{
    const QString rule = SerialPortOverview::udevRule();
    // Both product numbers need a rule of their own, as udev compares idProduct with one exact
    // value per match here.
    QVERIFY(rule.contains(QStringLiteral("ATTR{idVendor}==\"0403\", ATTR{idProduct}==\"79d8\"")));
    QVERIFY(rule.contains(QStringLiteral("ATTR{idVendor}==\"0403\", ATTR{idProduct}==\"79d9\"")));
    // Writing a vendor and product pair to new_id tells the running ftdi_sio driver to take
    // devices with that pair as well, beyond those built into it.
    QVERIFY(rule.contains(
        QStringLiteral("echo 0403 79d8 > /sys/bus/usb-serial/drivers/ftdi_sio/new_id")));

    NSerialPortsPage page;
    // The page must show the rule unaltered, since the user copies this text into a system file.
    QCOMPARE(page.findChild<QPlainTextEdit *>(QStringLiteral("editRule"))->toPlainText(), rule);
}

void TestDeviceItem::serialPortTableFillsItsWidthAfterRefresh()
{
    NSerialPortsPage page;
    page.resize(900, 500);
    page.show();
    // The widths are meaningful only after the window is on screen and its layout has been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *table = page.findChild<QTableWidget *>(QStringLiteral("tablePorts"));
    // Two conditions together: the columns cover the visible area now, and the last one is still
    // set to stretch, so they will also cover it after a resize.
    const auto fills = [table] {
        return table->horizontalHeader()->length() >= table->viewport()->width() &&
               table->horizontalHeader()->stretchLastSection();
    };
    QVERIFY(fills());
    // Refreshing twice also covers a refresh that starts from the state left by an earlier one.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnRefresh")),
                          Qt::LeftButton);
        QVERIFY2(fills(), qPrintable(QStringLiteral("%1 of %2")
                                         .arg(table->horizontalHeader()->length())
                                         .arg(table->viewport()->width())));
    }
    // From 900 to 1200 pixels without a refresh in between: the last column has to take up the
    // extra width by itself.
    page.resize(1200, 500);
    QVERIFY(fills());
}

// The device in use is marked; a row under the mouse only lights up, and
// looks neither like an ordinary row nor like the device in use.
void TestDeviceItem::hoveredRowDiffersFromTheDeviceInUse()
{
    PageLook look(QStringLiteral("zh"));
    QVERIFY(look.isLoaded());
    QWidget list;
    list.resize(900, 50);
    // The parent widget owns the row and deletes it, so the test does not.
    auto *row = new NItemDeviceInfo(&list);
    row->setDeviceInfo(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    row->setGeometry(0, 0, 900, 50);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto *summary = row->findChild<QFrame *>(QStringLiteral("frameSummary"));
    auto *alias = row->findChild<QLabel *>(QStringLiteral("labelAlias"));
    // A point of the gap right of the name, where only the row's own
    // background shows.
    const QPoint gap = alias->mapTo(summary, QPoint(alias->width() + 20, alias->height() / 2));
    // Paints the frame into an image and reads a single pixel. The point is in the frame's own
    // coordinates, which is why it was mapped to the summary frame and not to the row.
    auto backgroundNow = [&] {
        summary->update();
        return QColor(summary->grab().toImage().pixel(gap));
    };
    const QColor normal = backgroundNow();
    // There is no real mouse, so hovering is imitated in two parts: the attribute is what the
    // style reads when it draws a hovered widget, and the Enter event runs the row's own handling.
    summary->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(row, &enter);
    const QColor hovered = backgroundNow();
    // The property must stay "normal" while hovering, because "selected" is the mark of the device
    // in use.
    QCOMPARE(summary->property("Item").toString(), QStringLiteral("normal"));
    // Hovering is undone in full before the row is selected, so that the next colour shows the
    // selection alone.
    summary->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    row->setSelected(true);
    QCOMPARE(summary->property("Item").toString(), QStringLiteral("selected"));
    const QColor selected = backgroundNow();
    QVERIFY2(hovered != normal, qPrintable(hovered.name()));
    QVERIFY2(hovered != selected, qPrintable(hovered.name() + QLatin1Char(' ') + selected.name()));
    QVERIFY2(selected != normal, qPrintable(selected.name()));
    // Hovering the device in use keeps its mark.
    summary->setAttribute(Qt::WA_UnderMouse, true);
    // The colour of the selected row has to win over the hover colour, so the pixel must equal the
    // one taken without the mouse.
    QCOMPARE(backgroundNow(), selected);
    summary->setAttribute(Qt::WA_UnderMouse, false);
}

void TestDeviceItem::renderPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestDeviceItem::renderPages()
{
    QFETCH(QString, language);
    PageLook look(language);
    QVERIFY(look.isLoaded());

    // One picture holds a row of each mode. The list is 150 high and the three rows are placed at
    // 0, 50 and 100, so they fill it exactly.
    QWidget list;
    list.resize(900, 150);
    auto *stored = new NItemDeviceInfo(&list);
    stored->setDeviceInfo(QStringLiteral("AB4C1234"), QStringLiteral("ZR774"));
    stored->setConnectState(true, QStringLiteral("通信正常"), QStringLiteral("ttyUSB0"));
    auto *found = new NItemDeviceInfo(&list);
    // The serial number looks like bold markup, so a label that interpreted it would show a mere
    // 1; the text format is checked after the picture is taken.
    found->setFoundDevice(QStringLiteral("ttyUSB1"), QStringLiteral("<b>1</b>"),
                          QStringLiteral("通信正常"));
    auto *unknown = new NItemDeviceInfo(&list);
    unknown->setUnknownPort(QStringLiteral("ttyS0"), QStringLiteral("无法识别该串口"));
    int y = 0;
    for (NItemDeviceInfo *row : {stored, found, unknown}) {
        row->setGeometry(0, y, 900, 50);
        y += 50;
    }
    stored->setSelected(true);
    QVERIFY(
        list.grab().save(PageLook::outputPath(QStringLiteral("device_rows_%1.png").arg(language))));
    // Markup from a device is shown as it came.
    QCOMPARE(found->findChild<QLabel *>(QStringLiteral("labelSn"))->textFormat(), Qt::PlainText);

    NAddDevicePage add;
    add.setFoundDevice(QStringLiteral("AB4C1234"), QStringLiteral("ttyUSB1"));
    QVERIFY(
        add.grab().save(PageLook::outputPath(QStringLiteral("add_device_%1.png").arg(language))));

    PortIdentity audiometer;
    audiometer.portName = audiometer.systemLocation = QStringLiteral("/dev/ttyUSB0");
    // The identifiers carry separate flags that say whether they are present, so the flags are set
    // along with the numbers.
    audiometer.hasVendorIdentifier = audiometer.hasProductIdentifier = true;
    audiometer.vendorIdentifier = 0x0403;
    audiometer.productIdentifier = 0x79D8;
    audiometer.description = QStringLiteral("Tonvela Audiometer");
    audiometer.manufacturer = QStringLiteral("Tonvela");
    // The registry is shared by the whole process, so the made-up port stays in it just while the
    // page is constructed. It is removed before the window is shown, and a failing check further
    // down cannot leave it behind.
    PortIdentities::registerPort(audiometer);
    NSerialPortsPage ports;
    PortIdentities::unregisterPort(audiometer.portName);
    ports.resize(860, 460);
    ports.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ports));
    QVERIFY(ports.grab().save(
        PageLook::outputPath(QStringLiteral("serial_ports_%1.png").arg(language))));
    // The same page is used for the second picture, after switching to the tab with the udev rule.
    ports.showTab(NSerialPortsPage::RuleTab);
    QVERIFY(
        ports.grab().save(PageLook::outputPath(QStringLiteral("udev_rule_%1.png").arg(language))));
}

// Supplies main() with an application object and runs the slots of the class. The moc file has to
// be included because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceItem)
#include "tst_deviceitem.moc"
