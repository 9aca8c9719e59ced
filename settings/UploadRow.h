#pragma once

// The report upload settings row belongs to the transfer page; the panels
// that edit it build once it is part of the tree.
#if __has_include("nControls/NItemReportUpload.h")
#include "nControls/NItemReportUpload.h"
#define TONVELA_HAVE_UPLOAD_ROWS 1
#else
#define TONVELA_HAVE_UPLOAD_ROWS 0
class NItemReportUpload;
#endif
