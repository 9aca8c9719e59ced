/*
 * Keeps a list of rows in step with the probe results, port removals and link states that
 * NConnectDev reports, and tracks which row is in use. deviceItems holds the rows with a serial
 * number, portItems those known only by port name. onItemConnectClicked() is the one place that
 * puts a device in use, whether by click, after adding or automatically, and onStopConnect()
 * undoes it. Both keep currentItem and the AppGlobals entries in agreement. A timer feeds the
 * rows' ports back for probing, so a device switched on late is still found.
 */
#include "device/NDeviceMsg.h"

#include "ui_NDeviceMsg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/DeviceTable.h"
#include "device/NAddDevicePage.h"
#include "device/NConnectDev.h"
#include "device/NSerialPortsPage.h"
#include "nControls/NDialog.h"
#include "nControls/NItemDeviceInfo.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int searchIntervalMs = 2000;

} // namespace

NDeviceMsg::NDeviceMsg(QWidget *parent, PortMonitor *monitor)
    : QFrame(parent), ui(new Ui::NDeviceMsg), connectDev(new NConnectDev(nullptr, monitor))
{
    ui->setupUi(this);

    connect(connectDev, &NConnectDev::signal_onSearchDevResult, this, &NDeviceMsg::onSearchResult);
    connect(connectDev, &NConnectDev::signal_firstSearchFinish, this,
            &NDeviceMsg::onFirshSearchFinish);
    connect(connectDev, &NConnectDev::signal_StopConnect, this, &NDeviceMsg::onStopConnect);
    connect(connectDev, &NConnectDev::signal_comNameDisConnect, this,
            &NDeviceMsg::onComNameDisConnect);
    connect(connectDev, &NConnectDev::signal_serialConnectStateChange, this,
            &NDeviceMsg::onLinkStateChanged);

    // A child of the viewport lies over the list instead of in it; the event filter matches its
    // size to the viewport.
    emptyHint = new QLabel(ui->scrollAreaDevice->viewport());
    ui->scrollAreaDevice->viewport()->installEventFilter(this);
    emptyHint->setObjectName(QStringLiteral("labelNoDevice"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->setStyleSheet(QStringLiteral("color:#666666;padding:0px 40px;"));

    ui->widgetDevices->setAutoLayout(false);
    clearItems();
    loadStoredDevices();
    ui->widgetDevices->setAutoLayout(true);

    // Comes after the connects and the loading of rows: with no port to probe,
    // signal_firstSearchFinish is emitted inside this call.
    connectDev->startSearch(AppGlobals::deviceCategory, true);

    connect(&searchTimer, &QTimer::timeout, this, &NDeviceMsg::onTimeout);
    searchTimer.start(searchIntervalMs);
}

NDeviceMsg::~NDeviceMsg()
{
    searchTimer.stop();
    // Clears currentItem while the widgets still exist, so a state the link reports during its
    // shutdown is ignored by onLinkStateChanged().
    clearItems();
    delete connectDev;
    delete ui;
}

NSerialPort *NDeviceMsg::serialPort() const
{
    return connectDev->serialPort();
}

bool NDeviceMsg::isDeviceConnected() const
{
    return currentItem && !connectDev->currentComName().isEmpty();
}

void NDeviceMsg::onTimeout()
{
    // Rows without a port add an empty name, which NConnectDev drops, as it does the port of the
    // live link.
    QStringList ports = portItems.keys();
    for (NItemDeviceInfo *item : qAsConst(deviceItems))
        ports.append(item->comName());
    ports.removeDuplicates();
    connectDev->queuePorts(ports);
}

// Sorts a probe result into rows. A port that now answers first loses its unrecognised row; then a
// known serial number updates its row, a new one gets a found-device row, and anything else
// becomes an unrecognised port, once per port name.
void NDeviceMsg::onSearchResult(char devCategroy, QString comName, bool isConnectSucceed,
                                QString result, QString sn)
{
    Q_UNUSED(devCategroy)
    if (isConnectSucceed && portItems.contains(comName))
        removePortItem(comName);
    if (NItemDeviceInfo *item = deviceItems.value(sn)) {
        item->setConnectState(isConnectSucceed, result, comName);
        // A found device that is not stored waits for the operator, and a device already in use is
        // not displaced.
        if (isConnectSucceed && !currentItem && item->isStoredDevice())
            onItemConnectClicked(item);
    } else if (isConnectSucceed && !sn.isEmpty()) {
        addFoundDeviceItem(comName, sn, result);
    } else if (!portItems.contains(comName)) {
        addPortItem(comName, result);
    }
}

void NDeviceMsg::onFirshSearchFinish()
{
    firstSearchDone = true;
    showEmptyHint();
    // The list is in order of last use: the first stored device that answered
    // is the most recently used one, and the link serves one device only.
    const QList<QWidget *> rows = ui->widgetDevices->items();
    for (QWidget *row : rows) {
        auto *item = qobject_cast<NItemDeviceInfo *>(row);
        if (!item || !item->isStoredDevice() || item->comName().isEmpty())
            continue;
        // onSearchResult() may already have chosen a less recent device that answered earlier in
        // the round; this replaces it.
        if (item != currentItem)
            onItemConnectClicked(item);
        return;
    }
}

void NDeviceMsg::onItemAddClicked(QString sn, QString comName)
{
    NDialog dialog(nullptr);
    // Declared after the dialog, so it is destroyed first and the dialog does not delete a stack
    // object as its child.
    NAddDevicePage page(&dialog);
    page.setFoundDevice(sn, comName);
    dialog.setContent(&page, tr("添加新设备"), false, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Looked up again because exec() runs the event loop, and unplugging the port meanwhile
    // removes the row.
    NItemDeviceInfo *item = deviceItems.value(sn);
    if (!item)
        return;
    item->setAdded(page.deviceName());
    item->setSelected(true);
    onItemConnectClicked(item);
}

void NDeviceMsg::onItemConnectClicked(NItemDeviceInfo *item)
{
    if (currentItem && currentItem != item)
        currentItem->setSelected(false);
    currentItem = item;
    item->setSelected(true);

    const QString sn = item->sn();
    // A failed stamp only changes the order of the list at the next start.
    DeviceTable::touchLastUsed(sn);
    AppGlobals::deviceSN = sn;
    AppGlobals::deviceModelDigit = modelDigitFromSN(sn);
    // For a name X on COM3 this gives X[COM3]:, and onLinkStateChanged() appends the state text.
    linkLabel = QStringLiteral("%1[%2]:").arg(AppGlobals::devices.value(sn), item->comName());
    // Called once currentItem and linkLabel are set, as states the link reports from here on use
    // both.
    connectDev->connectDevice(AppGlobals::deviceCategory, item->comName(), sn);

    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->accept();
}

void NDeviceMsg::onItemRemove(QString sn)
{
    // A failed delete leaves the map, the row and the link as they were.
    if (!DeviceTable::removeDevice(sn))
        return;
    AppGlobals::devices.remove(sn);
    NItemDeviceInfo *item = deviceItems.take(sn);
    if (!item)
        return;
    if (item == currentItem) {
        // Runs while the row still exists and before the link stops, so any state reported while
        // stopping finds no device in use.
        onStopConnect();
        // A deleted device is no longer the device in use: its link ends too.
        connectDev->stopLink();
    }
    dropItem(item);
}

void NDeviceMsg::on_btnReInstall_clicked()
{
    showSerialPorts(NSerialPortsPage::RuleTab);
}

void NDeviceMsg::on_btnDeviceMsg_clicked()
{
    showSerialPorts(NSerialPortsPage::PortsTab);
}

void NDeviceMsg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->widgetDevices->resize(ui->scrollAreaDevice->width(), ui->widgetDevices->height());
}

bool NDeviceMsg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollAreaDevice->viewport() && event->type() == QEvent::Resize)
        emptyHint->setGeometry(ui->scrollAreaDevice->viewport()->rect());
    return QFrame::eventFilter(watched, event);
}

void NDeviceMsg::showEmptyHint()
{
    if (!deviceItems.isEmpty() || !portItems.isEmpty()) {
        emptyHint->hide();
        return;
    }
    emptyHint->setText(firstSearchDone
                           ? tr("未找到设备。请检查设备已开机、USB 线已连接到本机，"
                                "并点击“查看串口”确认设备的串口已列出；"
                                "串口未列出时，请按“USB串口驱动规则”安装规则后重新插入设备。")
                           : tr("正在查找设备…"));
    emptyHint->setGeometry(ui->scrollAreaDevice->viewport()->rect());
    emptyHint->show();
    emptyHint->raise();
}

// Leaves the row listed but without a port, so isDeviceConnected() turns false and the next stored
// device to answer is put in use.
void NDeviceMsg::onStopConnect()
{
    if (currentItem) {
        currentItem->setSelected(false);
        currentItem->setConnectState(false, QString(), QString());
    }
    currentItem = nullptr;
    AppGlobals::deviceSN.clear();
    AppGlobals::deviceModelDigit = 0;
    emit signal_deviceConnectState(false, false, QString());
}

void NDeviceMsg::onComNameDisConnect(const QString &comName)
{
    if (portItems.contains(comName)) {
        removePortItem(comName);
        return;
    }
    // values() returns a copy, which lets removeDeviceItem() change the hash during the loop.
    const QList<NItemDeviceInfo *> rows = deviceItems.values();
    for (NItemDeviceInfo *item : rows) {
        if (item->comName() != comName)
            continue;
        // A row that exists only because the device answered goes with its port; a stored one
        // stays and loses its port.
        if (item->mode() == NItemDeviceInfo::FoundDevice)
            removeDeviceItem(item->sn());
        else if (item == currentItem)
            onStopConnect();
        else
            item->setConnectState(false, QString(), QString());
    }
}

void NDeviceMsg::onLinkStateChanged(bool isSucceed, const QString &stateStr)
{
    // Without a device in use the title bar keeps showing that none is.
    if (!currentItem)
        return;
    currentItem->setConnectState(isSucceed, stateStr, connectDev->currentComName());
    emit signal_deviceConnectState(true, isSucceed, linkLabel + stateStr);
}

void NDeviceMsg::loadStoredDevices()
{
    QList<DeviceTable::StoredDevice> devices;
    if (!DeviceTable::loadDevices(AppGlobals::deviceCategory, devices))
        return;
    // Decided before the loop: tested inside, the first insert would keep the remaining names out
    // of the map.
    const bool fillNames = AppGlobals::devices.isEmpty();
    for (const DeviceTable::StoredDevice &device : qAsConst(devices)) {
        if (fillNames)
            AppGlobals::devices.insert(device.sn, device.alias);
        addStoredDeviceItem(device.sn, device.alias);
    }
}

NItemDeviceInfo *NDeviceMsg::newItem()
{
    auto *item = new NItemDeviceInfo(ui->widgetDevices);
    ui->widgetDevices->addDeviceItem(item);
    return item;
}

void NDeviceMsg::addStoredDeviceItem(const QString &sn, const QString &name)
{
    NItemDeviceInfo *item = newItem();
    connect(item, &NItemDeviceInfo::signal_devConnectClicked, this,
            &NDeviceMsg::onItemConnectClicked);
    connect(item, &NItemDeviceInfo::signal_devRemove, this, &NDeviceMsg::onItemRemove);
    item->setDeviceInfo(sn, name);
    deviceItems.insert(sn, item);
    showEmptyHint();
}

void NDeviceMsg::addFoundDeviceItem(const QString &comName, const QString &sn, const QString &text)
{
    NItemDeviceInfo *item = newItem();
    connect(item, &NItemDeviceInfo::signal_devConnectClicked, this,
            &NDeviceMsg::onItemConnectClicked);
    connect(item, &NItemDeviceInfo::signal_deviceAdd, this, &NDeviceMsg::onItemAddClicked);
    connect(item, &NItemDeviceInfo::signal_devRemove, this, &NDeviceMsg::onItemRemove);
    item->setFoundDevice(comName, sn, text);
    deviceItems.insert(sn, item);
    showEmptyHint();
}

void NDeviceMsg::addPortItem(const QString &comName, const QString &text)
{
    NItemDeviceInfo *item = newItem();
    item->setUnknownPort(comName, text);
    portItems.insert(comName, item);
    showEmptyHint();
}

void NDeviceMsg::removePortItem(const QString &comName)
{
    dropItem(portItems.take(comName));
}

void NDeviceMsg::removeDeviceItem(const QString &sn)
{
    dropItem(deviceItems.take(sn));
}

// The caller takes the row out of its hash first, since showEmptyHint() checks both hashes.
void NDeviceMsg::dropItem(NItemDeviceInfo *item)
{
    // take() yields null for an unknown key, so removing a missing row does nothing.
    if (!item)
        return;
    ui->widgetDevices->removeItem(item);
    // Deferred, because the row may be the sender of the signal being handled, as in
    // onItemRemove().
    item->deleteLater();
    showEmptyHint();
}

void NDeviceMsg::clearItems()
{
    ui->widgetDevices->clear();
    qDeleteAll(deviceItems);
    qDeleteAll(portItems);
    deviceItems.clear();
    portItems.clear();
    // The rows are gone, so the pointer must not outlive them.
    currentItem = nullptr;
    showEmptyHint();
}

void NDeviceMsg::showSerialPorts(int tab)
{
    NDialog dialog(nullptr);
    NSerialPortsPage page(&dialog);
    page.showTab(NSerialPortsPage::Tab(tab));
    dialog.setContent(&page, tr("串口与驱动"), false, false);
    dialog.exec();
}
