#pragma once

#include <QString>
#include <QtGlobal>

// A Qt message handler that appends every message as one line to
// "debug.txt" in the current directory: time stamp with milliseconds, the
// type word, a tab, the message and where it came from, ended by CR LF.
// Start-up does not install it; install it with qInstallMessageHandler to
// collect a trace on a station in the field. A fatal message is written and
// then aborts the process.
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context,
                         const QString &message);

// The line the handler writes for one message (without CR LF); empty for a
// message type it does not know.
QString debugMessageLine(QtMsgType type, const QMessageLogContext &context,
                         const QString &message, const QString &timeStamp);
