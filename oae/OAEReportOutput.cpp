#include "oae/OAEReportOutput.h"

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "nControls/NPreviewDialog.h"

#if __has_include("reports/NReport.h")
#include "reports/NReport.h"
#define TONVELA_HAS_REPORT 1
#endif

#include <QImage>

void previewOAEReport(const SubjectInfo &subject, const TestInfo &test)
{
#ifdef TONVELA_HAS_REPORT
    NPreviewDialog dialog(20, false);
    QImage image;
    {
        NReport report('C', false, 0);
        report.setReportData(subject, test);
        image = report.grab(QRect(0, 0, 1050, 1485)).toImage();
    }
    dialog.setImage(image);
    dialog.exec();
#else
    Q_UNUSED(subject)
    Q_UNUSED(test)
#endif
}
