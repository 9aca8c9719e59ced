#pragma once

#include <QSharedMemory>
#include <QString>

#include <functional>
#include <memory>

// The second guard against two running copies: a one-byte shared memory
// segment, created while a lock serialises copies started at the same
// moment, and held until the process ends. The lock ("JAMKey") and the
// segment's key file ("SystemObject") live in this user's private guard
// folder, so no other local user can take them first. A segment is this
// user's only when the system records this user as both its maker and its
// owner, root's own copies included: any other that carries the same key
// (System V keys come from the key file's inode) is no copy of ours and is
// left alone, and the key file is made anew, for a key not tried before.
// A link or anything but a regular file in the place of the lock or the key
// file is refused with its reason.
class RunningCopyGuard {
public:
    enum class Result {
        Held,        // this process now holds the segment
        CopyRunning, // a running copy holds it
        Failed,      // the guard could not be checked; failure() says why
    };

    RunningCopyGuard(const QString &semaphoreKey = QStringLiteral("JAMKey"),
                     const QString &memoryKey = QStringLiteral("SystemObject"));

    // The lock is released whatever the result.
    Result acquire();
    bool isHeld() const { return memory && memory->isAttached(); }
    // Why acquire() failed; translated.
    QString failure() const { return problem; }

    // The files the guard uses for these keys in the current guard folder;
    // empty when there is no private guard folder.
    static QString lockFilePath(const QString &semaphoreKey);
    static QString segmentKeyPath(const QString &memoryKey);

    // Tests: runs hook with the key file's path before each attempt to
    // create the segment under the key that file gives; empty: none.
    static void setBeforeAttemptForTests(std::function<void(const QString &keyPath)> hook);

private:
    Result createSegment();
    Result fail(const QString &what, const QString &reason);

    QString lockKey;
    QString memoryKey;
    std::unique_ptr<QSharedMemory> memory;
    QString problem;
};
