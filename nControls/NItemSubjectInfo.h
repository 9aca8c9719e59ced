#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace Ui {
class NItemSubjectInfo;
}

// One row of a subject list. In list mode (false) it offers a check box for
// batch deletion and the record button; in chooser mode (true) the button
// that confirms the subject for a test or an OAE match. The row keeps a copy
// of its record and never writes to the database; the page acts on its
// signals.
class NItemSubjectInfo : public QFrame {
    Q_OBJECT

public:
    NItemSubjectInfo(bool mode, const SubjectInfo &info, QWidget *parent = nullptr);
    ~NItemSubjectInfo() override;

    void setSubjectInfo(const SubjectInfo &info);
    SubjectInfo subjectInfo() const { return subject; }
    QString subjectId() const { return subject.subjectId; }

    void setChecked(bool checked);
    bool isChecked() const;
    void setCheckBoxVisible(bool visible);

    // The number and name columns of a list's rows and heads, fitted to the
    // rows shown: each as wide as its head and its widest value on them, with
    // a margin either side so a number keeps clear of the check box. Both
    // together take at most what a row of listWidth leaves beside its other
    // columns, so no column is drawn over another; where that is too little,
    // each gets half of it or what the other leaves. The operation head takes
    // the width the style gives the rows' button.
    static void fitColumns(QLabel *numberHead, QLabel *nameHead, QWidget *operationHead,
                           const QList<NItemSubjectInfo *> &rows, int listWidth,
                           int &numberWidth, int &nameWidth);
    // A number or name wider than its column is elided, its whole text in
    // the tool tip.
    void setColumnWidths(int numberWidth, int nameWidth);
    // The width of the whole number and name, however they are shown.
    int numberTextWidth() const;
    int nameTextWidth() const;
    // Characters 0..2: phone, identity, allergy; '1' shown, another
    // character hidden, a missing one leaves its column alone.
    void setColumnFlags(const QString &flags);
    void setTestDeviceSN(const QString &sn);

signals:
    void signal_itemResize();
    void signal_subjectDel(QString id);
    void signal_subjectRecordDisp(SubjectInfo info);
    void signal_testDel(QString id, TestInfo tInfo);
    void signal_itemStartTest(SubjectInfo info);
    void signal_itemClicked();

private slots:
    void on_btnStartTest_clicked();
    void on_btnDetail_clicked(bool checked);
    void on_checkBox_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showTexts();
    bool confirmTest();
    // What the row's other columns, gaps and margins take.
    int widthBesideNumberAndName() const;

    Ui::NItemSubjectInfo *ui;
    SubjectInfo subject;
    bool mode = false;
    QString testDeviceSN;
    int numberColumnWidth = 0; // 0: not fitted yet, the whole text shows
    int nameColumnWidth = 0;
};
