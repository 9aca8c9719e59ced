#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>

class NItemTestInfo;
class QResizeEvent;
class QShowEvent;

namespace Ui {
class NSubjectRecord;
}

// One subject's record: title, subject block, the stored tests with a
// filter by report kind, and the buttons to go back, edit or delete the
// subject and start a noise-deafness evaluation. The subject page owns it,
// shows it in place of its list and receives its two signals.
class NSubjectRecord : public QFrame {
    Q_OBJECT

public:
    explicit NSubjectRecord(QWidget *parent = nullptr);
    ~NSubjectRecord() override;

    void setSubjectInfo(const SubjectInfo &info);
    QString subjectId() const { return subject.subjectId; }
    SubjectInfo subjectInfo() const { return subject; }
    void updateONIDButton();
    void showSubjectInfo();
    void loadTests();
    void clearTests();

    void onViewTestData(const TestInfo &t);
    void onTestDel(const TestInfo &t);

signals:
    void signal_viewTestData(SubjectInfo sInfo, TestInfo tInfo);
    void signal_startNewONIDTest(SubjectInfo sInfo);

private slots:
    void on_btnBack_clicked();
    void on_btnEdit_clicked();
    void on_btnDel_clicked();
    void on_comboTestType_activated(int index);
    void on_btnStartONIDTest_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void showWholeRemark();
    bool audiometerShows(QString &testNumber) const;
    void showAllTests();
    void showKind(const QString &key);
    int askQuestion(const QString &text, const QString &title);

    Ui::NSubjectRecord *ui;
    SubjectInfo subject;
    QList<NItemTestInfo *> testItems;
    QList<QWidget *> savedItems;
    QHash<QString, QString> reportKindNames;
    bool filtered = false;
    // The subject block's width when it was last written.
    int detailWidth = -1;
    bool fittingDetail = false;
};
