#pragma once

#include "transfer/UploadTaskToken.h"

#include <QMutex>
#include <QSet>

// Where the upload queue and the FTP worker settle, across their threads,
// what becomes of a put the queue gives up. The worker begins a put only
// through begin(), so one not yet begun can be withdrawn for good; one
// under way can only be asked to stop, since curl holds the worker's
// thread until the put ends, and its answer then tells what happened.
// Queued signals cannot do this: the worker reads none while it puts.
class FtpPutGate {
public:
    // Worker, before the put: false when the queue has withdrawn it; it is
    // then never started.
    bool begin(NItemUploadTask *token);
    // Worker, once the put has ended (or was dropped without beginning); its
    // answer is on its way to the queue.
    void end(NItemUploadTask *token);
    // Worker, while the put runs: the queue has given it up.
    bool stopRequested(NItemUploadTask *token) const;

    // Queue: true when the put had not begun and now never will; false
    // when it has begun (or already ended), so that only its answer tells
    // whether the file was stored.
    bool withdraw(NItemUploadTask *token);
    // Queue: asks a put under way to stop where it still can.
    void requestStop(NItemUploadTask *token);

private:
    mutable QMutex mutex;
    NItemUploadTask *current = nullptr; // begun or ended, latest first
    bool stopping = false;
    QSet<NItemUploadTask *> withdrawn;
};
