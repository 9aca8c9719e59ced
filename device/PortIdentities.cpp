/*
 * Combines the ports the system lists with a registry of extra ports held in one shared object.
 * Listings and identity lookups use both, while systemPortNames() leaves the registry out, so
 * monitors that compare system names do not take registered ports for system changes. The registry
 * is filled from the environment list when instance() first runs, and later changed by
 * registerPort() and unregisterPort(), which signal arrivals and removals. A mutex guards it from
 * then on, and signals go out only after the mutex is released.
 */
#include "device/PortIdentities.h"

#include "common/RegularFile.h"

#include <QFile>
#include <QSerialPortInfo>

namespace {

PortIdentity identityFromInfo(const QSerialPortInfo &info)
{
    PortIdentity id;
    id.portName = info.portName();
    id.hasVendorIdentifier = info.hasVendorIdentifier();
    id.hasProductIdentifier = info.hasProductIdentifier();
    id.vendorIdentifier = info.vendorIdentifier();
    id.productIdentifier = info.productIdentifier();
    id.description = info.description();
    id.manufacturer = info.manufacturer();
    id.systemLocation = info.systemLocation();
    id.serialNumber = info.serialNumber();
    return id;
}

} // namespace

PortIdentities *PortIdentities::instance()
{
    // The initialiser runs once, even when several threads call at the same time.
    // loadTestPortList() must not call registerPort() or registeredPorts(): they would enter
    // instance() again while this static is still being initialised.
    static PortIdentities *registry = [] {
        auto *ports = new PortIdentities;
        ports->loadTestPortList();
        return ports;
    }();
    return registry;
}

QList<PortIdentity> PortIdentities::parseTestPortList(const QByteArray &text, QStringList *problems)
{
    QList<PortIdentity> ports;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes a trailing tab, so a line whose last field is empty splits into
        // four fields and is refused.
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool vendorOk = false;
        bool productOk = false;
        PortIdentity id;
        if (fields.size() == 5) {
            id.portName = fields.at(0).trimmed();
            // Read as hex, so "0403" becomes 0x0403; text that is not hex, or a value above FFFF,
            // leaves the flag false.
            id.vendorIdentifier = fields.at(1).trimmed().toUShort(&vendorOk, 16);
            id.productIdentifier = fields.at(2).trimmed().toUShort(&productOk, 16);
            id.description = fields.at(3).trimmed();
            id.manufacturer = fields.at(4).trimmed();
        }
        // With a field count other than five nothing was parsed, so both flags are still false and
        // the line is refused here too.
        if (!vendorOk || !productOk || id.portName.isEmpty()) {
            // problems is used without a null check, so callers must pass a list. Blank lines
            // count towards the number, which starts at 1.
            problems->append(QStringLiteral("line %1: %2").arg(i + 1).arg(line));
            continue;
        }
        id.systemLocation = id.portName;
        id.hasVendorIdentifier = id.hasProductIdentifier = true;
        ports.append(id);
    }
    return ports;
}

// Registered before any monitor or search looks at the ports, without the
// arrival signals: the first search finds them as if they had been plugged in.
void PortIdentities::loadTestPortList()
{
    if (!qEnvironmentVariableIsSet("TONVELA_TEST_PORTS"))
        return;
    const QString path = qEnvironmentVariable("TONVELA_TEST_PORTS");
    QByteArray bytes;
    const RegularFile::Look look = RegularFile::read(path, &bytes, RegularFile::Links::Follow);
    if (look.found != RegularFile::Found::Regular) {
        qWarning("test port list %s (TONVELA_TEST_PORTS) not read: %s", qPrintable(path),
                 qPrintable(look.found == RegularFile::Found::Missing
                                ? QStringLiteral("missing")
                                : RegularFile::reason(look)));
        return;
    }
    QStringList problems;
    // Only the first 65536 bytes are parsed, and a line cut there is judged by what is left of it.
    // No lock is needed, since instance() has not yet handed the object out.
    registered = parseTestPortList(bytes.left(64 * 1024), &problems);
    for (const QString &problem : qAsConst(problems))
        qWarning("test port list %s: refused %s", qPrintable(path), qPrintable(problem));
    for (const PortIdentity &port : qAsConst(registered))
        qWarning("test port list %s: port %s registered as %04x:%04x \"%s\" \"%s\"",
                 qPrintable(path), qPrintable(port.portName), port.vendorIdentifier,
                 port.productIdentifier, qPrintable(port.description), qPrintable(port.manufacturer));
}

QList<PortIdentity> PortIdentities::availablePorts()
{
    QList<PortIdentity> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(identityFromInfo(info));
    // Names are not merged: one that is both listed and registered appears twice, the system's
    // entry first.
    ports.append(registeredPorts());
    return ports;
}

QStringList PortIdentities::availablePortNames()
{
    QStringList names;
    const auto ports = availablePorts();
    for (const PortIdentity &port : ports)
        names.append(port.portName);
    return names;
}

QStringList PortIdentities::systemPortNames()
{
    QStringList names;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        names.append(info.portName());
    return names;
}

PortIdentity PortIdentities::identityOf(const QString &portName)
{
    if (portName.isEmpty())
        return PortIdentity();
    // A registered entry wins over a system port of the same name. It is compared by portName
    // alone, while a system port is also found by its location, such as /dev/ttyUSB0 for ttyUSB0.
    const auto registered = registeredPorts();
    for (const PortIdentity &port : registered) {
        if (port.portName == portName)
            return port;
    }
    // QSerialPortInfo(name) makes up an empty info for a name the system does
    // not list, so the port is looked up in the list instead.
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        if (info.portName() == portName || info.systemLocation() == portName)
            return identityFromInfo(info);
    }
    return PortIdentity();
}

void PortIdentities::registerPort(const PortIdentity &identity)
{
    if (identity.isNull())
        return;
    PortIdentities *self = instance();
    {
        QMutexLocker lock(&self->mutex);
        for (int i = 0; i < self->registered.size(); ++i) {
            if (self->registered.at(i).portName == identity.portName) {
                // Registering a known name again replaces its identity in place and returns
                // without a signal, so monitors do not report a second arrival.
                self->registered[i] = identity;
                return;
            }
        }
        self->registered.append(identity);
    }
    // Emitted after the lock is released: the mutex is not recursive, so a directly connected slot
    // that calls identityOf() would deadlock under it.
    emit self->portRegistered(identity.portName);
}

void PortIdentities::unregisterPort(const QString &portName)
{
    PortIdentities *self = instance();
    // Carries the result out of the locked block, so that an unknown name emits nothing.
    bool removed = false;
    {
        QMutexLocker lock(&self->mutex);
        for (int i = 0; i < self->registered.size(); ++i) {
            if (self->registered.at(i).portName == portName) {
                self->registered.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    if (removed)
        emit self->portUnregistered(portName);
}

QList<PortIdentity> PortIdentities::registeredPorts()
{
    PortIdentities *self = instance();
    QMutexLocker lock(&self->mutex);
    // The caller gets its own copy, taken under the lock, and can iterate over it while another
    // thread changes the registry.
    return self->registered;
}
