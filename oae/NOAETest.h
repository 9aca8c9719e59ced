#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QFrame>

namespace Ui {
class NOAETest;
}

// One stored OAE test of one subject: the chart in screen style, the
// subject's data and the per-ear result of each test kind, with upload,
// preview, print and export.
class NOAETest : public QFrame {
    Q_OBJECT

public:
    explicit NOAETest(QWidget *parent = nullptr);
    ~NOAETest() override;

    void setTestData(const SubjectInfo &subject, const TestInfo &test);
    void reloadSettings();

    QString testInfoLine() const { return testInfoText; }

signals:
    void signal_back();

private slots:
    void on_btnBack_clicked();
    void on_btnPrint_clicked();
    void on_btnExport_clicked();
    void on_btnPrintPreview_clicked();
    void on_btnUpload_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    // The save-file dialog; filter in: the last export type, out: the chosen.
    virtual QString askExportFile(const QString &proposedPath, QString &filter);
    virtual void showWarning(const QString &title, const QString &text);

private:
    void showTitle();

    Ui::NOAETest *ui;
    SubjectInfo subject;
    TestInfo test;
    QString testInfoText;
};
