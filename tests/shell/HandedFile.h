#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>

#include <atomic>
#include <cstdio>

// A file one process hands another (the probe's output for a test, a test's
// request to the probe) appears whole: its bytes go under a hidden name of
// the writer's own in the same folder, which is then renamed over the name
// the other side looks for. A reader that finds the name finds every byte;
// a write that fails leaves the file as it was.
namespace HandedFile {

inline bool write(const QString &path, const QByteArray &bytes)
{
    static std::atomic<int> serial{0};
    const QFileInfo target(path);
    const QString aside = target.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                                    .arg(target.fileName())
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(++serial));
    QFile file(aside);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool whole = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    whole = whole && file.error() == QFileDevice::NoError;
    const QByteArray from = QFile::encodeName(aside);
    if (whole && std::rename(from.constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(aside);
    return false;
}

// The file's whole new content is written aside and renamed over it. Two
// copies of the station started for one folder may add to the same file at
// once, so the read and the rename are done under a lock, and a file that is
// there but cannot be read is left alone rather than replaced by the line.
inline bool append(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    QLockFile lock(target.dir().filePath(QStringLiteral(".%1.lock").arg(target.fileName())));
    if (!lock.tryLock(30000))
        return false;
    QFile old(path);
    QByteArray whole;
    if (old.open(QIODevice::ReadOnly)) {
        whole = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return false;
    } else if (old.exists()) {
        return false;
    }
    return write(path, whole + bytes);
}

} // namespace HandedFile
