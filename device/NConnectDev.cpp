/*
 * Serialises port probing across two threads and reacts to what the probes and the live link
 * report. The port at the head of queue is the one being probed; onSearchResult() removes it,
 * passes the result on and starts the next, so a non-empty queue means a probe is under way. The
 * first search, port arrivals, the timer and a failed link fill the queue, and enqueueProbe()
 * filters out duplicates and the port the link is using. presentPorts tracks what is plugged in,
 * and portCategories keeps the category a port's probe needs.
 */
#include "device/NConnectDev.h"

#include "device/NSerialPort.h"
#include "device/PortCategory.h"
#include "device/PortMonitor.h"
#include "nControls/threads/NSearchDevice.h"

#include <QThread>

namespace {

constexpr int reprobeIntervalMs = 2000;
// The link is given up after this many failure states in a row.
constexpr int maxLinkFailures = 5;

} // namespace

NConnectDev::NConnectDev(QObject *parent, PortMonitor *portMonitor)
    : QObject(parent), link(new NSerialPort), searcher(new NSearchDevice),
      searchThread(new QThread), monitor(portMonitor ? portMonitor : PortMonitor::createDefault())
{
    // Explicitly queued, so the slot runs in the searcher's thread and a probe does not block this
    // one.
    connect(this, &NConnectDev::signal_startToSearch, searcher, &NSearchDevice::onTryToConnect,
            Qt::QueuedConnection);
    connect(this, &NConnectDev::signal_writeSN, searcher, &NSearchDevice::onWriteSNToDev,
            Qt::QueuedConnection);
    connect(searcher, &NSearchDevice::signal_connectResult, this, &NConnectDev::onSearchResult,
            Qt::QueuedConnection);
    searcher->moveToThread(searchThread);
    searchThread->start();

    connect(link, &NSerialPort::signal_connectStateChanged, this, &NConnectDev::onLinkStateChanged);

    // As a child, the monitor is deleted by the QObject destructor.
    monitor->setParent(this);
    connect(monitor, &PortMonitor::portArrived, this, &NConnectDev::onPortArrived);
    connect(monitor, &PortMonitor::portRemoved, this, &NConnectDev::onPortRemoved);

    connect(&reprobeTimer, &QTimer::timeout, this, &NConnectDev::onTimeout);
    reprobeTimer.start(reprobeIntervalMs);
}

NConnectDev::~NConnectDev()
{
    reprobeTimer.stop();
    link->stop();
    delete link;
    // A probe in progress checks for the interruption after every wait of at
    // most 500 ms, so closing the station never waits for a whole probe.
    searchThread->requestInterruption();
    searchThread->quit();
    searchThread->wait();
    // Deleted only after wait(), when no slot of the searcher can still be running.
    delete searcher;
    delete searchThread;
}

void NConnectDev::startSearch(char category, bool first)
{
    if (category != 'A' && category != 'C')
        return;
    const QStringList ports = portsOfCategory(category);
    presentPorts = ports;
    queue = ports;
    for (const QString &port : ports)
        portCategories.insert(port, category);
    if (first) {
        firstRound = !ports.isEmpty();
        firstRoundPorts = ports;
        // With no port to probe the first round is over at once.
        if (ports.isEmpty())
            emit signal_firstSearchFinish();
    }
    if (!queue.isEmpty())
        emit signal_startToSearch(category, queue.first());
}

void NConnectDev::queuePorts(const QStringList &ports)
{
    for (const QString &port : ports)
        enqueueProbe(port);
}

void NConnectDev::connectDevice(char category, const QString &portName, const QString &sn)
{
    link->startLink(category, portName, sn);
}

void NConnectDev::stopLink()
{
    link->stop();
}

QString NConnectDev::currentComName() const
{
    return link->comName();
}

void NConnectDev::onTimeout()
{
    queuePorts(presentPorts);
}

void NConnectDev::onSearchResult(QString comName, bool isConnectSucceed, QString result, QString sn)
{
    // A result that is not for the head of the queue belongs to no pending probe and must not
    // advance it.
    if (queue.isEmpty() || queue.first() != comName)
        return;
    queue.removeFirst();
    if (firstRound)
        firstRoundPorts.removeAll(comName);
    // Read before the next call, which may drop the entry of a port removed during its probe.
    const char category = recordedCategory(comName);
    forgetCategoryUnlessPending(comName);
    // A port removed while it was probed is not reported.
    if (presentPorts.contains(comName))
        emit signal_onSearchDevResult(category, comName, isConnectSucceed, result, sn);
    if (firstRound && firstRoundPorts.isEmpty()) {
        firstRound = false;
        emit signal_firstSearchFinish();
    }
    if (!queue.isEmpty())
        emit signal_startToSearch(recordedCategory(queue.first()), queue.first());
}

void NConnectDev::enqueueProbe(const QString &port)
{
    if (port.isEmpty() || port == link->comName() || queue.contains(port))
        return;
    // Taken before the append: a probe is started here only if none is running, otherwise
    // onSearchResult() gets to this port later.
    const bool idle = queue.isEmpty();
    queue.append(port);
    if (!portCategories.contains(port)) {
        const char category = portCategory(port);
        if (category == 'A' || category == 'C')
            portCategories.insert(port, category);
    }
    if (idle)
        emit signal_startToSearch(recordedCategory(port), port);
}

void NConnectDev::onPortArrived(const QString &port)
{
    if (presentPorts.contains(port))
        return;
    presentPorts.append(port);
    enqueueProbe(port);
}

void NConnectDev::onPortRemoved(const QString &port)
{
    presentPorts.removeAll(port);
    // The queue keeps the port, because the result of its head is what starts the next probe.
    forgetCategoryUnlessPending(port);
    // A link on a port that is gone can only fail; the device page releases
    // the device, so the link must not go on reporting.
    if (!port.isEmpty() && port == link->comName())
        link->stop();
    emit signal_comNameDisConnect(port);
}

void NConnectDev::onLinkStateChanged(bool ok, const QString &text)
{
    emit signal_serialConnectStateChange(ok, text);
    // A failure count of 5 is still tolerated; 6 gives the link up.
    if (ok || link->failureCount() <= maxLinkFailures)
        return;
    emit signal_StopConnect();
    const QString port = link->comName();
    // Stopped before queueing, since enqueueProbe() refuses the port the link holds.
    link->stop();
    enqueueProbe(port);
}

char NConnectDev::recordedCategory(const QString &port) const
{
    return portCategories.value(port, '0');
}

void NConnectDev::forgetCategoryUnlessPending(const QString &port)
{
    // The entry must outlive removal while a probe is queued, as onSearchResult() still reads the
    // category.
    if (!presentPorts.contains(port) && !firstRoundPorts.contains(port) && !queue.contains(port))
        portCategories.remove(port);
}
