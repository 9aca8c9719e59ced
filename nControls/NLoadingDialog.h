#pragma once

#include <QDialog>
#include <QStringList>

class QMovie;

namespace Ui {
class NLoadingDialog;
}

// The waiting dialog shown while work runs elsewhere. It never ends on a
// timer: connect the worker's signals to the slots below (queued when the
// worker lives in another thread), then exec(); the slots end the loop.
class NLoadingDialog : public QDialog {
    Q_OBJECT

public:
    NLoadingDialog(const QString &text, bool showProgress, QWidget *parent = nullptr);
    ~NLoadingDialog() override;

    // The list handed to onFileCopyFinish.
    QStringList copiedFileList() const;

public slots:
    // Accepts on success, rejects on failure.
    void onConnectTestFinish(bool isSucceed);
    // Progress of a subject import; accepts when seq reaches total.
    void onAddSubjectProcess(int seq, int total, const QString &str);
    // Progress of a file copy; never ends the dialog.
    void onUpdateFileCopyProcess(int seq, int total, const QString &curFileName,
                                 const QString &dstFileName);
    void onFileCopyFinish(const QStringList &fileList);

private:
    void showProgress(int seq, int total, const QString &line);

    Ui::NLoadingDialog *ui;
    QMovie *movie = nullptr;
    QStringList fileList;
};
