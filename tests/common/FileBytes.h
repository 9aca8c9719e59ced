#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// A file's bytes, or a marker no file holds when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Moves the file at path to moved and plants a link to it in its place.
inline bool moveBehindLink(const QString &path, const QString &moved)
{
    return QFile::rename(path, moved) && QFile::link(moved, path);
}

// Puts bytes where a test needs a file (a planted or damaged one).
inline void plantFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
