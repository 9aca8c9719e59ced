/*
 * Builds the deletion question from a table of words looked up by language.
 */
#include "subjects/SubjectDeletionText.h"

QString subjectDeletionQuestion(const QString &language, int subjects, int tests)
{
    struct Words {
        const char *language;
        const char *ask;
        const char *subjects;
        const char *tests;
    };
    static const Words kWords[] = {
        {"zh", "是否删除", "位受试者（其中包含", "条测试信息）"},
        {"en", "Whether to delete", "subject(It include", "peice of test information)"},
    };
    for (const Words &w : kWords) {
        if (language == QLatin1String(w.language)) {
            // Each arg() fills the lowest place left, so the calls must follow the sentence: 2
            // subjects and 3 tests fill %2 and %4.
            return QStringLiteral("%1 %2 %3 %4 %5?")
                .arg(QString::fromUtf8(w.ask))
                .arg(subjects)
                .arg(QString::fromUtf8(w.subjects))
                .arg(tests)
                .arg(QString::fromUtf8(w.tests));
        }
    }
    return QString();
}
