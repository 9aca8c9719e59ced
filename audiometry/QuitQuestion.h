#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QCoreApplication>
#include <QString>

// The question a test page asks when the station is closed while it holds
// a test or a diagnosis not yet stored: in the words of closing the
// station, naming the subject and the test whose data would be lost (the
// page may sit in a tab the operator does not see).
class QuitQuestion {
    Q_DECLARE_TR_FUNCTIONS(NAudiometerTest)

public:
    // A name of any length shows this many characters at most.
    static constexpr int NameChars = 64;

    // testUnsaved: the test's data are not stored; otherwise only its
    // changed diagnosis is not.
    static QString text(const SubjectInfo &subject, const TestInfo &test, bool testUnsaved);
    static QString confirmText();
};
