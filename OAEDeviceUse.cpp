/*
 * Builds the OAE device page and wires it to the serial link in both directions. Data and time
 * sync requests go from the page to the link; the link's replies are re-emitted as the page's own
 * signals, while a failed time sync goes to the receive page.
 */
#include "OAEDeviceUse.h"

#include "device/NDeviceMsg.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "oae/NOAERecvMsg.h"

NUseDevice *createOAEDeviceUse(NDeviceMsg *deviceMsg, QObject *subjectPage, QWidget *parent)
{
    auto *use = new NUseDevice(parent);
    auto *page = new NOAERecvMsg;
    use->setOAEPage(page, subjectPage);
    // deviceMsg must not be null, and the connections stay bound to the port it returns now.
    NSerialPort *link = deviceMsg->serialPort();
    QObject::connect(link, &NSerialPort::signal_oaeSyncTimeFailed, page,
                     &NOAERecvMsg::onOAESyncTimeFailed);
    QObject::connect(use, &NUseDevice::signal_getOAETestData, link,
                     &NSerialPort::onGetOAETestData);
    QObject::connect(use, &NUseDevice::signal_OAESyncTime, link, &NSerialPort::onOAESyncTime);
    QObject::connect(link, &NSerialPort::signal_oaeReturnInfo, use,
                     &NUseDevice::signal_OAEReturnInfo);
    QObject::connect(link, &NSerialPort::signal_oaeUpdateTime, use,
                     &NUseDevice::signal_OAETimeUpdate);
    // With use as context, the connection ends when the page is destroyed.
    QObject::connect(deviceMsg, &NDeviceMsg::signal_deviceConnectState, use,
                     [use](bool, bool connected, const QString &text) {
                         use->setConnectState(connected, text);
                     });
    return use;
}
