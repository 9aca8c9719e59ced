#include "RunningCopyGuard.h"

RunningCopyGuard::RunningCopyGuard(const QString &semaphoreKey, const QString &memoryKey)
    : semaphore(semaphoreKey, 1, QSystemSemaphore::Open), memory(memoryKey)
{
}

bool RunningCopyGuard::acquire()
{
    semaphore.acquire();
    const bool created = createSegment();
    semaphore.release();
    return created;
}

bool RunningCopyGuard::createSegment()
{
    if (memory.create(1))
        return true;
    if (memory.error() != QSharedMemory::AlreadyExists)
        return false;
    // On Linux a segment outlives a copy that was killed, and its key can
    // also be taken by an orphaned segment. Attaching and detaching removes
    // a segment nobody else is attached to; a running copy keeps its own.
    if (memory.attach())
        memory.detach();
    return memory.create(1);
}
