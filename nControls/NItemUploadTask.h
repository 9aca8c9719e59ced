#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "transfer/ReportUploadCfg.h"
#include "transfer/UploadTaskToken.h"

#include <QFrame>

class QLabel;
class QMovie;

namespace Ui {
class NItemUploadTask;
}

// One upload task on the transfer page: the test number, the report kind's
// icon and a line per channel the report kind uses (HL7 message, main and
// additional report file, remote database row), each waiting, uploading,
// failed or done, with the failure texts in red below. The row only shows
// what the upload queue tells it and forwards the operator's retry, cancel
// and remove; it never talks to a worker.
class NItemUploadTask : public QFrame {
    Q_OBJECT
public:
    // The four lines in the queue's order.
    enum Line { HL7Line, MainFileLine, AdditionalFileLine, DBLine };

    NItemUploadTask(const SubjectInfo &subject, const TestInfo &test, QWidget *parent = nullptr);
    ~NItemUploadTask() override;

    // Shows the lines cfg uses and hides the others; the file paths are the
    // queue's. Call once, before the row is listed.
    void applyUploadCfg(const ReportUploadCfg *cfg, const QString &mainPath,
                        const QString &additionalPath);

    void startHL7() { startLine(HL7Line); }
    void startMainFile() { startLine(MainFileLine); }
    void startAdditionalFile() { startLine(AdditionalFileLine); }
    void startDB() { startLine(DBLine); }
    void setHL7Failed(const QString &err) { failLine(HL7Line, err); }
    void setMainFileFailed(const QString &err) { failLine(MainFileLine, err); }
    void setAdditionalFileFailed(const QString &err) { failLine(AdditionalFileLine, err); }
    void setDBFailed(const QString &err) { failLine(DBLine, err); }
    void setHL7Succeeded() { succeedLine(HL7Line); }
    void setMainFileSucceeded() { succeedLine(MainFileLine); }
    void setAdditionalFileSucceeded() { succeedLine(AdditionalFileLine); }
    void setDBSucceeded() { succeedLine(DBLine); }

    // The queue's line states (UploadQueue::State) mirrored onto the row.
    void showLineState(int line, int state, const QString &error);

    // The queue's retry-all: retries the failed lines, as the button does.
    void retryFailed();

    int taskId() const { return id; }
    void setTaskId(int taskId) { id = taskId; }
    SubjectInfo subjectInfo() const { return subject; }
    TestInfo testInfo() const { return test; }
    QString testNumber() const { return test.testNumber; }
    const ReportUploadCfg *uploadCfg() const { return cfg; }
    QString mainFilePath() const { return mainPath; }
    QString additionalFilePath() const { return additionalPath; }
    bool isHL7Done() const { return lines[HL7Line].done; }
    bool isMainFileDone() const { return lines[MainFileLine].done; }
    bool isAdditionalFileDone() const { return lines[AdditionalFileLine].done; }
    bool isDBDone() const { return lines[DBLine].done; }
    bool isAllDone() const;
    bool isLineFailed(int line) const { return lines[line].failed; }
    QString errorText() const;

signals:
    void signal_itemResize();
    void signal_itemRetryHL7(NItemUploadTask *item);
    void signal_itemRetryFile(NItemUploadTask *item);
    void signal_itemRetryDB(NItemUploadTask *item);
    void signal_itemCancel(NItemUploadTask *item);
    void signal_itemRemove(NItemUploadTask *item);

public slots:
    void onRetryHL7();
    void onRetryFile();
    void onRetryDB();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void on_btnRetry_clicked();
    void on_btnCancel_clicked();
    void on_btnRemove_clicked();

private:
    struct ChannelLine {
        QFrame *frame = nullptr;
        QLabel *info = nullptr;
        QLabel *state = nullptr;
        QLabel *waiting = nullptr;
        QMovie *movie = nullptr;
        bool failed = false;
        bool done = false;
        QString *error = nullptr;
    };

    void startLine(int line);
    void failLine(int line, const QString &err);
    void succeedLine(int line);
    void stopMovie(ChannelLine &l);
    void updateRetryButton();
    void updateErrorText();
    void finishRow();
    void setReportKind();

    Ui::NItemUploadTask *ui;
    SubjectInfo subject;
    TestInfo test;
    const ReportUploadCfg *cfg = nullptr;
    QString mainPath;
    QString additionalPath;
    QString hl7Error;
    // Each file line keeps its own text: a failed main file's reason stays
    // on the row while the additional file goes.
    QString mainFileError;
    QString additionalFileError;
    QString dbError;
    ChannelLine lines[4];
    int id = 0;
};
