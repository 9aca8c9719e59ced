/*
 * Turns a stored pattern of field codes into a file name, then places that name in a remote or
 * local folder. Both name builders share one loop that splits the pattern, looks up each code and
 * joins the values; they differ only in whether a subject is passed along. The paths are built
 * separately from a finished name, which gets its suffix only there.
 */
#include "transfer/ReportFileNames.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QDir>
#include <QStringList>

namespace {

constexpr int FieldCodeCount = 10;

// The value of a field code; false when the code adds no part at all.
bool fieldValue(int code, const SubjectInfo *subject, const TestInfo &test, QString *value)
{
    switch (code) {
    case 0:
        *value = test.testDateTime;
        return true;
    case 1:
        *value = test.testNumber;
        return true;
    case 7:
        *value = AppGlobals::devices.value(test.testDevSN, test.testDevSN);
        return true;
    case 8:
        *value = test.testDevSN;
        return true;
    case 9:
        *value = test.testDoctorName;
        return true;
    default:
        break;
    }
    // The codes above need only the test, so they are answered before this check; without a
    // subject the rest count as adding no part.
    if (!subject)
        return false;
    switch (code) {
    case 2:
        *value = subject->subjectNum;
        return true;
    case 3:
        *value = subject->fullName();
        return true;
    case 4:
        *value = subject->sexText;
        return true;
    case 5:
        *value = subject->ageText();
        return true;
    case 6:
        *value = subject->birthday;
        return true;
    default:
        return false;
    }
}

QString buildName(const QString &pattern, const SubjectInfo *subject, const TestInfo &test)
{
    QStringList parts;
    for (const QString &part : pattern.split(QLatin1Char('_'))) {
        bool ok = false;
        int code = part.toInt(&ok, 10);
        // An empty pattern splits into one empty part, so it lands here too and yields the test
        // time alone.
        if (!ok)
            code = 0;
        QString value;
        // A field that exists but is empty still adds a part: "1_3_0" without a name gives two
        // underscores in a row. Only a refused code, such as 12 or -1, leaves no gap.
        if (code >= 0 && code < FieldCodeCount && fieldValue(code, subject, test, &value))
            parts << value;
    }
    // Cleaning comes after the joining, so a separator inside a value, such as a "/" in a name,
    // cannot turn into a folder.
    return sanitizeFileName(parts.join(QLatin1Char('_')));
}

} // namespace

QString buildReportFileName(const QString &pattern, const SubjectInfo &subject,
                            const TestInfo &test)
{
    return buildName(pattern, &subject, test);
}

QString buildTestFileName(const QString &pattern, const TestInfo &test)
{
    return buildName(pattern, nullptr, test);
}

ReportUploadPaths reportUploadPaths(const QString &path, int fileUploadType, int reportType,
                                    int additionType, const QString &name)
{
    QString base;
    if (fileUploadType == 0) {
        // A remote path: exactly one "/" between the folder and the name.
        QString folder = path;
        // "/in//" becomes "/in"; a bare "/" becomes empty and the name then sits at the root.
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        base = folder + QLatin1Char('/') + name;
    } else {
        // A local folder, stored with or without a trailing separator.
        base = QDir(QDir::fromNativeSeparators(path)).filePath(name);
    }
    ReportUploadPaths paths;
    paths.mainPath = base + reportFileSuffix(reportType);
    // 0 is also the PDF type, so a PDF can be the main file but not the additional one.
    if (additionType > 0)
        paths.additionalPath = base + reportFileSuffix(additionType);
    return paths;
}
