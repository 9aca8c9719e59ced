/*
 * Words the question from the kind of test, its time if it has one, and the subject's name;
 * testUnsaved picks the sentence.
 */
#include "audiometry/QuitQuestion.h"

#include "common/TextLayout.h"

QString QuitQuestion::text(const SubjectInfo &subject, const TestInfo &test, bool testUnsaved)
{
    QString kind = test.subType == 1 ? tr("噪声聋报告") : tr("纯音听力测试");
    if (!test.testDateTime.isEmpty())
        kind = tr("%1（%2）").arg(kind, test.testDateTime);
    const QString name = oneLineText(subject.fullName(), NameChars);
    // Both texts go in together, so a "%2" in a name stays as typed.
    return testUnsaved
               ? tr("受试者“%1”的%2尚未保存，关闭软件将导致测试数据丢失，是否继续关闭？")
                     .arg(name, kind)
               : tr("受试者“%1”的%2的诊断信息尚未保存，关闭软件将导致修改丢失，是否继续关闭？")
                     .arg(name, kind);
}

QString QuitQuestion::confirmText()
{
    return tr("继续关闭");
}
