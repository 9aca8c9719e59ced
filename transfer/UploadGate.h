#pragma once

#include "transfer/UploadTaskToken.h"

#include <QMutex>
#include <QSet>

// Where the upload queue and a channel's worker settle, across their
// threads, whether an upload the queue gives up has gone out. The worker
// begins an upload (the first byte it writes) only through begin(), so one
// not yet begun can be withdrawn for good: a line the queue has failed is
// then never sent, whatever the queue's thread was busy with. One begun can
// only be asked to stop (FTP: curl holds the worker's thread until the put
// ends), and the worker's answer then tells what happened. Queued signals
// cannot do this: the worker may have written before it reads them.
class UploadGate {
public:
    // Worker, before the first byte: false when the queue has withdrawn the
    // upload; it is then never started.
    bool begin(NItemUploadTask *token);
    // Worker, once the upload has ended (or was dropped without beginning);
    // its answer is on its way to the queue.
    void end(NItemUploadTask *token);
    // Worker, while the upload runs: the queue has given it up.
    bool stopRequested(NItemUploadTask *token) const;

    // Queue: true when the upload had not begun and now never will; false
    // when it has begun (or already ended), so that only the worker's
    // answer tells whether it reached the peer.
    bool withdraw(NItemUploadTask *token);
    // Queue: asks an upload under way to stop where it still can.
    void requestStop(NItemUploadTask *token);

private:
    mutable QMutex mutex;
    NItemUploadTask *current = nullptr; // begun or ended, latest first
    bool stopping = false;
    QSet<NItemUploadTask *> withdrawn;
};
