#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "device/OAEDataInfo.h"

#include <QFrame>

class NOAEViewChart;

namespace Ui {
class NItemOAERecvInfo;
}

// One row of the OAE receive page: a received or cached record with its
// device, number, time and four results, its match state, the buttons for
// its actions and a detail area with its charts. Actions that concern the
// page go out as signals carrying the row.
class NItemOAERecvInfo : public QFrame {
    Q_OBJECT

public:
    NItemOAERecvInfo(bool flag, const OAEDataInfo &record, QWidget *parent = nullptr);
    ~NItemOAERecvInfo() override;

    void setRecord(const OAEDataInfo &record);
    void setDeviceSN(const QString &sn);
    void setRecordId(const QString &id);
    void setMatch(bool matched, const SubjectInfo &subject, const QString &testDoctor,
                  const QString &testDoctorName);
    // The subject's data only; the match state stays.
    void updateSubject(const SubjectInfo &subject);

    void setChecked(bool checked);
    bool isChecked() const;

    bool isMatched() const { return matched; }
    QString deviceSN() const { return deviceSerial; }
    QString testNumber() const { return data.testNumber; }
    QString recordId() const { return data.recordId; }
    OAEDataInfo record() const { return data; }
    SubjectInfo subjectInfo() const { return subject; }
    QString testDoctor() const { return doctor; }
    bool hasTestedSection() const;
    // The stored-test view of the record.
    TestInfo testInfo() const;
    // The detail chart; built when the detail is first opened.
    NOAEViewChart *detailChart() const { return chart; }

signals:
    void signal_itemResize();
    void signal_itemSelectSubject(NItemOAERecvInfo *item);
    void signal_itemDisassociate(NItemOAERecvInfo *item);
    void signal_itemCache(NItemOAERecvInfo *item);
    void signal_itemDeleteCache(NItemOAERecvInfo *item);
    void signal_itemPrint(NItemOAERecvInfo *item);
    void signal_itemExport(NItemOAERecvInfo *item);

private slots:
    void on_btnDetail_clicked(bool checked);
    void on_btnMatch_clicked();
    void on_btnDelCache_clicked();
    void on_btnPrint_clicked();
    void on_btnRemoveSubject_clicked();
    void on_btnSubjectInfo_clicked();
    void on_btnExport_clicked();
    void on_btnUpload_clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshDisplay();
    void buildDetailChart();
    static int detailHeight(const OAEDataInfo &record);
    void updateSubjectText();

    Ui::NItemOAERecvInfo *ui;
    NOAEViewChart *chart = nullptr;
    OAEDataInfo data;
    bool matched = false;
    QString deviceSerial;
    SubjectInfo subject;
    QString doctor;
    QString doctorName;
};
