#pragma once

#include <QString>

class SubjectInfo;
class TestInfo;

// Report file names from a pattern of field codes joined by "_" (for
// example "1_3_0": test number, name, test time). Codes:
//   0 test time, 1 test number, 2 subject number, 3 full name, 4 sex,
//   5 age, 6 birthday, 7 device alias (or its serial), 8 device serial,
//   9 doctor's display name.
// A part that is no number reads as 0; codes outside 0-9 add nothing. The
// name is cleaned of path separators, characters Windows forbids and
// control characters; it has no suffix.
QString buildReportFileName(const QString &pattern, const SubjectInfo &subject,
                            const TestInfo &test);
// The same from the test alone: the subject's codes (2 to 6) add nothing.
QString buildTestFileName(const QString &pattern, const TestInfo &test);

// Where the upload files of a report go.
struct ReportUploadPaths {
    QString mainPath;
    QString additionalPath; // empty without an additional file
};

// fileUploadType 0 is an FTP server (remote path, "/" separators), any other
// a local folder. reportType and additionType are report file types;
// additionType 0 means no additional file.
ReportUploadPaths reportUploadPaths(const QString &path, int fileUploadType, int reportType,
                                    int additionType, const QString &name);
