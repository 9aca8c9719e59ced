#pragma once

#include "reports/ReportOutputs.h"

// The OAE pages send their reports where every page does: through the main
// window's forwarders into the transfer queue. Tests put a recorder in place
// with setOAEOutputs.
using OAEOutputs = ReportOutputs;

inline OAEOutputs *oaeOutputs()
{
    return reportOutputs();
}

inline void setOAEOutputs(OAEOutputs *outputs)
{
    setReportOutputs(outputs);
}
