/*
 * Builds the rows of the port table and the text of a udev rule, which is returned and not written
 * to disk. Both rest on the device table of PortCategory, so an entry added there is recognised in
 * the rows and also gets its own rule lines.
 */
#include "device/SerialPortOverview.h"

#include "device/PortCategory.h"
#include "device/PortIdentities.h"

namespace {

QString hexId(bool present, quint16 id)
{
    // Pads to four digits, so 0x403 becomes "0403"; an absent id gives an empty text instead of
    // "0000".
    return present ? QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')) : QString();
}

} // namespace

namespace SerialPortOverview {

QList<QStringList> portRows()
{
    QList<QStringList> rows;
    const auto ports = PortIdentities::availablePorts();
    for (const PortIdentity &port : ports) {
        const char category = categoryOfIdentity(port);
        rows.append({port.portName, port.systemLocation,
                     hexId(port.hasVendorIdentifier, port.vendorIdentifier),
                     hexId(port.hasProductIdentifier, port.productIdentifier), port.description,
                     port.manufacturer,
                     category == '0' ? QString() : QString(QChar::fromLatin1(category))});
    }
    return rows;
}

QString udevRuleFileName()
{
    return QStringLiteral("/etc/udev/rules.d/99-tonvela.rules");
}

QString udevRule()
{
    // The devices are FTDI chips with product ids of their own, which the
    // ftdi_sio driver takes once they are written to its new_id.
    QString rule = QStringLiteral("# %1\n").arg(udevRuleFileName());
    for (const DeviceUsbIdentity &id : deviceUsbIdentities()) {
        const QString vid = hexId(true, id.vendorIdentifier);
        const QString pid = hexId(true, id.productIdentifier);
        rule += QStringLiteral("# %1\n").arg(QLatin1String(id.description));
        // Both ids are filled in twice, in the match and in the echo. Their hex digits must stay
        // lower case, as in 79d8, because sysfs shows them so and udev compares text.
        rule += QStringLiteral("ACTION==\"add\", SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%1\", "
                               "ATTR{idProduct}==\"%2\", RUN+=\"/sbin/modprobe ftdi_sio\", "
                               "RUN+=\"/bin/sh -c 'echo %1 %2 > "
                               "/sys/bus/usb-serial/drivers/ftdi_sio/new_id'\"\n")
                    .arg(vid, pid);
        // ATTRS also searches the parent devices, which is needed because the ids belong to the
        // USB device above the tty.
        rule += QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%1\", "
                               "ATTRS{idProduct}==\"%2\", MODE=\"0660\", GROUP=\"dialout\"\n")
                    .arg(vid, pid);
    }
    return rule;
}

} // namespace SerialPortOverview
