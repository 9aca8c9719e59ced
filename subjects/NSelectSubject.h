#pragma once

#include "common/SubjectInfo.h"
#include "subjects/SubjectListQuery.h"

#include <QFrame>
#include <QHash>
#include <QString>
#include <QStringList>

class NItemSubjectInfo;
class ScannerField;
class SubjectPager;
class QResizeEvent;

namespace Ui {
class NSelectSubject;
}

// Where the operator picks the subject of a new test: inside the device-use
// page for an audiometer, or in a dialog that matches a received OAE record
// to a subject. Lists subjects 50 to a page, newest first, searches one of
// four fields, takes a scanner's input, adds a subject and uses it at once,
// and can fetch a subject from the hospital system.
class NSelectSubject : public QFrame {
    Q_OBJECT

public:
    explicit NSelectSubject(QWidget *parent = nullptr);
    ~NSelectSubject() override;

    SubjectInfo selectedSubject() const { return chosenSubject; }
    void setTestDeviceSN(const QString &sn);
    // The reply of a remote look-up this page asked for; invokable, as the
    // transfer queue finds the asking page by its object name.
    Q_INVOKABLE void onClientSubjectReturn(const SubjectInfo &info);

    // Rows of the page shown, top to bottom.
    QList<NItemSubjectInfo *> rows() const;

signals:
    void signal_startNewTest(SubjectInfo info);

public slots:
    void onStartTest(const SubjectInfo &info);

    // The device-use page binds these by name: the way back from a test, the
    // subject page's change notices and the test page's end of a test.
    void clearSearch();
    void onSubjectAdd();
    void onSubjectModify(const SubjectInfo &info);
    void onSubjectDelList(const QStringList &idList);
    void onSubjectDelTest(char devCategroy, const QString &subjectId, const QString &testNumber);
    void onTestFinish(const QString &subjectId);

private slots:
    void on_btnStartTest_clicked();
    void on_editSearch_textChanged(const QString &text);
    void on_btnSearchDel_clicked();
    void on_comboIndex_currentIndexChanged(int index);
    void on_btnSearchFromCode_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpSearchField();
    void buildSearchCondition(const QString &keyword);
    void updateSubjectCount();
    void loadPage();
    void showRows(const QList<SubjectInfo> &subjects);
    void addSubjectRow(const SubjectInfo &info);
    void adjustColumnWidths();
    void applyColumnFlags();
    void clearItems();
    void reloadAfterDeletion();
    QString addDialogTitle() const;
    void scanned(const QString &code);

    Ui::NSelectSubject *ui;
    SubjectListQuery query;
    SubjectPager *pager = nullptr;
    ScannerField *scanField = nullptr;
    QHash<QString, NItemSubjectInfo *> subjectItems;
    QList<NItemSubjectInfo *> rowOrder;
    SubjectInfo chosenSubject;
    QString testDeviceSN;
    int numberColumnWidth = 0;
    int nameColumnWidth = 0;
    QString columnFlags = QStringLiteral("000");
    SubjectSearch search;
};
