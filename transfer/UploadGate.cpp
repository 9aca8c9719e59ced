/*
 * Settles, under one mutex, whether an upload task may start, be withdrawn or be asked to stop.
 * Tasks are compared by pointer only and are not accessed here.
 */
#include "transfer/UploadGate.h"

#include <QMutexLocker>

bool UploadGate::begin(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    // The withdrawal is used up by this refusal.
    if (withdrawn.remove(token))
        return false;
    current = token;
    // A stop meant for the previous task must not reach this one.
    stopping = false;
    return true;
}

void UploadGate::end(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    withdrawn.remove(token);
    current = token;
    stopping = false;
}

bool UploadGate::stopRequested(NItemUploadTask *token) const
{
    const QMutexLocker lock(&mutex);
    return stopping && token && token == current;
}

bool UploadGate::withdraw(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    // A task that has begun can no longer be withdrawn, only asked to stop.
    if (token == current)
        return false;
    withdrawn.insert(token);
    return true;
}

void UploadGate::requestStop(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    if (token == current)
        stopping = true;
}
