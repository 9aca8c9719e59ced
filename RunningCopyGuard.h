#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// The second guard against two running copies: a one-byte shared memory
// segment created under a system semaphore and held until the process ends.
class RunningCopyGuard {
public:
    RunningCopyGuard(const QString &semaphoreKey = QStringLiteral("JAMKey"),
                     const QString &memoryKey = QStringLiteral("SystemObject"));

    // True when this process now holds the segment; false when a running
    // copy holds it. The semaphore is released whatever the result.
    bool acquire();
    bool isHeld() const { return memory.isAttached(); }

private:
    bool createSegment();

    QSystemSemaphore semaphore;
    QSharedMemory memory;
};
