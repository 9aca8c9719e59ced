#pragma once

// The station's style sheet, set as the station sets it at its start: the
// resource read up to a NUL, as UTF-8, for the whole application, before
// any window is built. Qt polishes each widget with it later, when the
// widget is shown or the event loop comes to it.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool applyStationStyleSheet()
{
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = sheet.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    qApp->setStyleSheet(QString::fromUtf8(bytes));
    return !qApp->styleSheet().isEmpty();
}
