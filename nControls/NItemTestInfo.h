#pragma once

#include "common/TestInfo.h"

#include <QFrame>
#include <QString>

namespace Ui {
class NItemTestInfo;
}

// One stored test in a subject's test list: position, time, a one-line
// description and the view, delete and upload buttons. Viewing and deleting
// go to the record page through signals; the record page may delete this
// row while its delete signal is being handled, so the row does nothing
// after emitting.
class NItemTestInfo : public QFrame {
    Q_OBJECT

public:
    NItemTestInfo(int position, const TestInfo &t, QWidget *parent = nullptr);
    ~NItemTestInfo() override;

    // The report kind key of the test: "A_0", "A_1" or "C_0".
    QString reportKey() const;
    void setCheckVisible(bool visible);
    TestInfo testInfo() const { return test; }

    // The row's one-line description of a test.
    static QString describe(const TestInfo &t);
    // The position as the row shows it: at least three digits.
    static QString positionText(int position);

signals:
    void signal_itemResize();
    void signal_viewTestData(TestInfo info);
    void signal_testDel(TestInfo tInfo);

private slots:
    void on_btnView_clicked();
    void on_btnDelete_clicked();
    void on_btnUpload_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::NItemTestInfo *ui;
    const TestInfo test;
};
