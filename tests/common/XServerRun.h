#pragma once

#include <QByteArray>
#include <QtGlobal>

// The message of a check skipped without an X server: whether this build
// makes it again on one (xvfb-run was found when the build was configured:
// the X server run named) or leaves it out.
inline QByteArray xServerRun(const char *notChecked, const char *run)
{
#ifdef TONVELA_XVFB_RUN
    return QByteArray(notChecked) + " The X server run " + run + " makes it.";
#else
    Q_UNUSED(run)
    return QByteArray(notChecked)
           + " This build has no X server run (xvfb-run was not found when it was configured):"
             " nothing checks it.";
#endif
}
