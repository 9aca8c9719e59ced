#include "OAEDeviceUse.h"

#include "device/NDeviceMsg.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "oae/NOAERecvMsg.h"

NUseDevice *createOAEDeviceUse(NDeviceMsg *deviceMsg, QObject *subjectPage, QWidget *parent)
{
    auto *use = new NUseDevice(parent);
    // Until the subject management is in place its placeholder has no
    // notices to pass on.
    const bool notices =
        subjectPage && subjectPage->metaObject()->indexOfSignal(
                           "signal_toGlobal_subjectDelList(QStringList)") >= 0;
    use->setOAEPage(new NOAERecvMsg, notices ? subjectPage : nullptr);
    NSerialPort *link = deviceMsg->serialPort();
    QObject::connect(use, &NUseDevice::signal_getOAETestData, link,
                     &NSerialPort::onGetOAETestData);
    QObject::connect(use, &NUseDevice::signal_OAESyncTime, link, &NSerialPort::onOAESyncTime);
    QObject::connect(link, &NSerialPort::signal_oaeReturnInfo, use,
                     &NUseDevice::signal_OAEReturnInfo);
    QObject::connect(link, &NSerialPort::signal_oaeUpdateTime, use,
                     &NUseDevice::signal_OAETimeUpdate);
    QObject::connect(deviceMsg, &NDeviceMsg::signal_deviceConnectState, use,
                     [use](bool, bool connected, const QString &text) {
                         use->setConnectState(connected, text);
                     });
    return use;
}
