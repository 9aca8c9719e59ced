/*
 * Renders the report of one test to an image and runs a preview dialog on it until that closes.
 */
#include "oae/OAEReportOutput.h"

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "nControls/NPreviewDialog.h"
#include "transfer/ReportFiles.h"

void previewOAEReport(const SubjectInfo &subject, const TestInfo &test)
{
    NPreviewDialog dialog(20, false);
    dialog.setImage(renderReport(subject, test, false));
    dialog.exec();
}
