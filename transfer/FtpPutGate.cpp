/*
 * One mutex guards the current token, the stop flag and the withdrawn set, so begin() and
 * withdraw() for the same token take effect one after the other.
 */
#include "transfer/FtpPutGate.h"

#include <QMutexLocker>

bool FtpPutGate::begin(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    if (withdrawn.remove(token))
        return false;
    current = token;
    stopping = false;
    return true;
}

void FtpPutGate::end(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    withdrawn.remove(token);
    // The ended token stays current, so a late withdraw() returns false until another token takes
    // its place.
    current = token;
    stopping = false;
}

bool FtpPutGate::stopRequested(NItemUploadTask *token) const
{
    const QMutexLocker lock(&mutex);
    return stopping && token && token == current;
}

bool FtpPutGate::withdraw(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    if (token == current)
        return false;
    withdrawn.insert(token);
    return true;
}

void FtpPutGate::requestStop(NItemUploadTask *token)
{
    const QMutexLocker lock(&mutex);
    if (token == current)
        stopping = true;
}
