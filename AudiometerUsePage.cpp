/*
 * Assembles the audiometer page as one tree, with the chooser and the test page given the
 * NUseDevice as parent, and joins it to the serial link by signals in both directions.
 */
#include "AudiometerUsePage.h"

#include "audiometry/AudiometerTestGlobals.h"
#include "audiometry/NAudiometerTest.h"
#include "common/AppGlobals.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "subjects/NSelectSubject.h"

NUseDevice *buildAudiometerUsePage(QWidget *parent, NSerialPort *link, QObject *subjectPage)
{
    // Every audiometer page reads these, the subject page's test page too.
    loadOnidEnabled();
    loadDiagnosticTemplates('A');
    auto *useDevice = new NUseDevice(parent);
    auto *testPage = new NAudiometerTest(useDevice);
    auto *selectPage = new NSelectSubject(useDevice);
    if (!useDevice->setAudiometerPages(selectPage, testPage, subjectPage))
        qWarning("the audiometer pages could not all be wired");
    // Without a link the page is still built and returned. Only the two connections are left out:
    // readings coming in from the port and column changes going out to it.
    if (link) {
        QObject::connect(link, &NSerialPort::signal_audiometerReturnInfo, useDevice,
                         &NUseDevice::signal_audiometerReturnInfo);
        QObject::connect(useDevice, &NUseDevice::signal_audiometerNextFreqColSpan, link,
                         &NSerialPort::onNextFreqColSpanChange);
    }
    return useDevice;
}
