#include "RunningCopyGuard.h"

RunningCopyGuard::RunningCopyGuard(const QString &semaphoreKey, const QString &memoryKey)
    : semaphore(semaphoreKey, 1, QSystemSemaphore::Open), memory(memoryKey)
{
}

bool RunningCopyGuard::acquire()
{
    semaphore.acquire();
    // On Linux a segment outlives a killed owner. Attaching and detaching
    // removes it when nobody else is attached; a live copy keeps it.
    if (memory.attach())
        memory.detach();
    const bool created = memory.create(1);
    semaphore.release();
    return created;
}
