#include "reports/ReportXml.h"

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

QByteArray onidReportXmlBytes(const SubjectInfo &, const TestInfo &, bool)
{
    return QByteArray();
}
