#pragma once

// What a Save of the report head editor may write anew into a settings file
// when the head is left as it was: the names of the copies it writes of the
// logo and the picture (and the shipped pictures' paths where the head mode
// shows neither), and the head's height as it measures it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace RenewedHeadKeys {

inline const char *const Keys[] = {"Logo_FileName", "Pictrue_FileName", "HeadHeightToPrint"};

// The file's lines, the values of those keys of the pure-tone report's head
// (the group "Report_Head") left out; every other byte as it is.
inline QStringList linesWithoutThem(const QByteArray &ini)
{
    QStringList lines;
    QByteArray group;
    for (QByteArray line : ini.split('\n')) {
        if (line.startsWith('['))
            group = line;
        for (const char *key : Keys)
            if (group == "[Report_Head]" && line.startsWith(QByteArray(key) + '='))
                line = QByteArray(key) + "=…";
        lines << QString::fromUtf8(line);
    }
    return lines;
}

// A value of that group as the file spells it.
inline QString headValue(const QByteArray &ini, const char *key)
{
    QByteArray group;
    for (const QByteArray &line : ini.split('\n')) {
        if (line.startsWith('['))
            group = line;
        else if (group == "[Report_Head]" && line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(int(qstrlen(key)) + 1));
    }
    return QString();
}

} // namespace RenewedHeadKeys
