#pragma once

#include <QByteArray>

// The message of a check skipped without an X server: whether this build
// makes it again on one (xvfb-run was found when the build was configured and
// the test's X server run named) or leaves it out.
inline QByteArray xServerRun(const char *notChecked)
{
#ifdef TONVELA_XVFB_RUN
    return QByteArray(notChecked) + " The X server run " TONVELA_XVFB_RUN " makes it.";
#else
    return QByteArray(notChecked)
           + " This build has no X server run (xvfb-run was not found when it was configured):"
             " nothing checks it.";
#endif
}
