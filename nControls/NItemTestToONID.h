#pragma once

#include "audiometry/ONIDTestRecord.h"

#include <QFrame>

namespace Ui {
class NItemTestToONID;
}

// One stored pure-tone test in the list of the noise-deafness page: a tick
// box, number, time, audiometer model and description, a button for the
// audiogram and a detail table that unfolds under the summary line. The
// row's record and pure-tone text live in that table.
class NItemTestToONID : public QFrame {
    Q_OBJECT

public:
    explicit NItemTestToONID(QWidget *parent = nullptr);
    ~NItemTestToONID() override;

    void setTestInfo(const ONIDTestRecord &record, const QString &devSN, const QString &dataDesc);
    void setPureToneData(const QString &testData);
    void setRecordText(int index, const QString &recordText);
    // The stored test's data cannot be read as it stands: the row shows what
    // it could read and can never be ticked.
    void setDataDamaged();

    bool isChecked() const;
    bool isUsable() const;
    ONIDTestRecord record() const;
    QString recordText() const;
    QString pureToneData() const;
    void setChecked(bool checked);
    void setCheckBoxVisible(bool visible);

signals:
    void signal_itemResize();
    void signal_itemSelectChanged();
    void signal_itemView(NItemTestToONID *item);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_btnDetail_clicked(bool checked);
    void on_checkBox_clicked();
    void on_btnView_clicked();

private:
    void markUnusable();

    Ui::NItemTestToONID *ui;
};
