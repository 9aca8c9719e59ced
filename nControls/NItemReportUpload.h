#pragma once

#include "transfer/ReportUploadCfg.h"

#include <QFrame>

namespace Ui {
class NItemReportUpload;
}

// One report kind's upload settings in the system settings dialog: its
// title, whether it uploads at all, the channels and the file-name pattern,
// with buttons that ask the dialog to edit them. Edits are written through
// to the category's settings file at once.
class NItemReportUpload : public QFrame {
    Q_OBJECT
public:
    NItemReportUpload(char category, int reportIndex, QWidget *parent = nullptr);
    ~NItemReportUpload() override;

    QString reportName() const;
    char category() const { return deviceCategory; }
    int reportIndex() const { return index; }
    QString fileName() const { return cfg.FileName; }
    ReportUploadCfg uploadCfg() const { return cfg; }

    // Takes every field but the file-name pattern and writes the group.
    // Both keep the row as it was and give the reason when the file could
    // not be written.
    bool setUploadCfg(const ReportUploadCfg &newCfg, QString *problem = nullptr);
    bool setFileName(const QString &pattern, QString *problem = nullptr);
    void reloadUploadCfg();
    void reloadFileName();

    int fileNameTextWidth() const;
    void setFileNameWidth(int width);

signals:
    void signal_itemResize();
    void signal_editUploadCfg(NItemReportUpload *item);
    void signal_editReportNameCfg(NItemReportUpload *item);

private slots:
    void on_btnUploadCfg_clicked();
    void on_btnReportNameCfg_clicked();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void loadSettings();
    void updateChannelText();
    void updateFileNameText();

    Ui::NItemReportUpload *ui;
    char deviceCategory;
    int index;
    ReportUploadCfg cfg;
};

Q_DECLARE_METATYPE(NItemReportUpload *)
