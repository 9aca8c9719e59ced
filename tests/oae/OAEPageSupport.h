/*
 * Replaces the points where the page meets an operator or the transfer queue, so that tests run
 * without modal dialogs. A test sets the answer fields first, triggers the page, and then reads
 * the recorded lists. RecordingOutputs registers itself globally while it exists, and
 * deliveredRecord builds matching input records.
 */
#pragma once

// The receive page with the operator's answers scripted and its notices,
// warnings and outputs recorded, over a station home with its database.

#include "OAETestSupport.h"
#include "common/AppGlobals.h"
#include "oae/NItemOAERecvInfo.h"
#include "oae/NOAERecvMsg.h"
#include "oae/OAEOutputs.h"

#include <QStringList>

#include <functional>

class ScriptedRecvPage : public NOAERecvMsg {
public:
    using NOAERecvMsg::NOAERecvMsg;

    QStringList notices;
    QStringList warnings;
    QStringList questions;
    // One answer shared by questions, the unmatch confirmation and the batch export options; a
    // test that needs different answers must change it in between.
    bool answerYes = true;
    SubjectInfo subjectToChoose;
    bool chooseAnything = true;
    // Runs at the moment the dialog would be open, which lets a test change things while the page
    // waits. It may be left unset.
    std::function<void()> whileChoosing;
    std::function<void()> whileConfirming;
    QString syncClock;
    QString exportFolder;
    QString exportFile;
    QString proposedExportFile;
    bool realUnmatchDialog = false;

protected:
    void showNotice(const QString &text) override { notices << text; }
    void showWarning(const QString &, const QString &text) override { warnings << text; }
    bool askQuestion(const QString &, const QString &text, const QString &) override
    {
        questions << text;
        return answerYes;
    }
    bool chooseSubject(const QString &, SubjectInfo &chosen) override
    {
        if (whileChoosing)
            whileChoosing();
        // Filled in even when the choice is refused, so the page has to go by the return value.
        chosen = subjectToChoose;
        return chooseAnything;
    }
    bool confirmUnmatch(const SubjectInfo &s, const QString &doctor,
                        const QString &device) override
    {
        // The real dialog takes over completely: whileConfirming and answerYes are then ignored.
        if (realUnmatchDialog)
            return NOAERecvMsg::confirmUnmatch(s, doctor, device);
        if (whileConfirming)
            whileConfirming();
        return answerYes;
    }
    bool askSyncTime(const QString &, QString &clock) override
    {
        clock = syncClock;
        // An empty clock text stands for a cancelled dialog.
        return !syncClock.isEmpty();
    }
    QString askExportFolder() override { return exportFolder; }
    bool askBatchExportOptions() override { return answerYes; }
    QString askExportFile(const QString &proposed, QString &) override
    {
        proposedExportFile = proposed;
        return exportFile;
    }
};

// Records what the pages hand to the transfer queue.
class RecordingOutputs : public OAEOutputs {
public:
    // Registers for the lifetime of the object. The destructor sets the outputs to null and does
    // not restore earlier ones, so only one instance should exist at a time.
    RecordingOutputs() { setOAEOutputs(this); }
    ~RecordingOutputs() override { setOAEOutputs(nullptr); }

    QStringList printed;  // test numbers
    QStringList uploaded; // test numbers
    QStringList saved;    // paths
    // Filled by printing, uploading and saving alike in call order, so its indexes match one of
    // the lists above only if a single kind was used.
    QList<SubjectInfo> subjects;
    bool uploadChannel = true;

    void addPrintTask(const SubjectInfo &s, const TestInfo &t) override
    {
        printed << t.testNumber;
        subjects << s;
    }
    void addUploadTask(const SubjectInfo &s, const TestInfo &t) override
    {
        uploaded << t.testNumber;
        subjects << s;
    }
    bool saveReportFile(const SubjectInfo &s, const TestInfo &, const QString &path,
                        QString *problem) override
    {
        // Recorded before the outcome is decided, so failed attempts are listed too.
        saved << path;
        subjects << s;
        if (!saveSucceeds && problem)
            *problem = path + QStringLiteral(" 未写入：磁盘已满");
        return saveSucceeds;
    }
    QString reportFileName(const SubjectInfo &s, const TestInfo &t) override
    {
        return s.subjectNum + QLatin1Char('_') + t.testNumber;
    }
    bool saveSucceeds = true;
    QString testFileName(const TestInfo &t) override { return t.testNumber; }
    bool hasUploadChannel(char, int) override { return uploadChannel; }
};

// A record as the device layer delivers it: id, time and test number set.
inline OAEDataInfo deliveredRecord(const QString &deviceCode, const QString &id,
                                   const QString &time, const QStringList &sections)
{
    // Sections left out of the list count as NotTested.
    OAEDataInfo r = oaeRecord(sections.value(0, NotTested), sections.value(1, NotTested),
                              sections.value(2, NotTested), sections.value(3, NotTested), id);
    r.recordTime = time;
    const QDateTime t = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The number ends in two digits of the id: "7" becomes "07", while "123" is cut to "23".
    const QString paddedId = id.size() == 1 ? QLatin1Char('0') + id : id;
    r.testNumber = deviceCode + t.toString(QStringLiteral("yyMMddHHmm")) + paddedId.right(2);
    return r;
}
