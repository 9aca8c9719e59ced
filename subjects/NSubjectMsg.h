#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "subjects/SubjectPager.h"
#include "subjects/SubjectListQuery.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class NAudiometerTest;
class NItemSubjectInfo;
class NOAETest;
class ScannerField;

namespace Ui {
class NSubjectMsg;
}

// The subject page of the main window, reached by every subsystem through
// AppGlobals::subjectMsg: the list of all subjects 50 to a page, newest test
// first, its search, the batch deletion and the column choice. Its signals
// are the program's subject-change notices; pages that keep copies of
// subjects listen to them, and pages that change subjects emit them here.
class NSubjectMsg : public QFrame {
    Q_OBJECT

public:
    // The running audiometer test, as the main window knows it: true while its
    // page is open, with the subject under test and the saved test's number
    // (empty while unsaved).
    using LiveTestProbe = std::function<bool(QString &subjectId, QString &testNumber)>;

    explicit NSubjectMsg(QWidget *parent = nullptr);
    ~NSubjectMsg() override;

    SubjectInfo subjectInfo(const QString &subjectId);
    void refreshSubject(const QString &subjectId);
    void reloadSubjects();
    void updateSubjectItem(const SubjectInfo &info);
    void requestClientSubject(const QString &subjectNum, QObject *asker);
    void requestSetFlagAfterSave(const QString &subjectNum);
    void applySubjectSource();
    void showSubjectList();
    // False when the database refused; the error box has been shown.
    bool deleteSubjects(const QString &subjectId, bool keepView);
    void onClientSubjectReturn(const SubjectInfo &info);
    void reloadDisplaySettings();
    void reloadTestSettings();
    void reloadDiagnosticTmpl();

    // The record page, once its subsystem puts one in: laid over the list
    // when a row's record is asked for (signal_openSubjectRecord).
    void setRecordPage(QWidget *page);
    void setLiveTestHooks(const LiveTestProbe &probe, const std::function<void()> &closeTest);

    // Read by tests and the chooser alike.
    int currentPageNumber() const { return pager->current(); }
    int pageTotal() const { return pager->count(); }
    int subjectCount() const { return subjectTotal; }
    int selectedSubjects() const { return selectedCount; }
    QString columnChoice() const { return columnFlags; }
    QList<NItemSubjectInfo *> rows() const;
    // Runs a typed search now instead of after the typing pause.
    void flushSearch();

signals:
    void signal_startNewTest(SubjectInfo info);
    void signal_toGlobal_subjectDelList(QStringList idList);
    void signal_toGlobal_subjectDelTest(char devCategroy, QString subjectId, QString testNumber);
    void signal_toGlobal_subjectAdd();
    void signal_toGlobal_subjectModify(SubjectInfo sInfo);
    void signal_batchGetClientSubject();
    void signal_getAClientSubject(QString subjectNum, QObject *sendFrame);
    void signal_batchAddToDB(QList<QStringList> subjectInfoList);
    void signal_batchGetClientErr(QString err);
    void signal_clientSubjectInfoReturn(QList<QStringList> subjectList);
    void signal_updateSubjectProcess(int seq, int count, QString str);
    void signal_updateSubjectErrList(int insertCount, int writeCount, QStringList errList);
    void signal_setFlgAfterSave(QString number);
    // A row's record button: the record page shows this subject.
    void signal_openSubjectRecord(SubjectInfo info);

public slots:
    void onUpdateSelectCount();
    // The stored-test viewers laid over the record page.
    void viewStoredTest(const SubjectInfo &subject, const TestInfo &test);
    void openONIDTest(const SubjectInfo &subject);
    void backFromViewer();

private slots:
    void on_comboIndex_currentIndexChanged(int index);
    void on_btnAdd_clicked();
    void on_btnBatchDel_clicked();
    void on_editSearch_textChanged(const QString &text);
    void on_btnSearchDel_clicked();
    void on_btnSetDisp_clicked();
    void on_checkAll_clicked(bool checked);
    void on_btnSearchFromCode_clicked();
    void on_btnBatchAdd_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpSearchField();
    void runSearch();
    void updateSubjectCount();
    void applyCount(int total);
    void updateCountLabel();
    void loadPage();
    void showRows(const QList<SubjectInfo> &subjects);
    NItemSubjectInfo *addSubjectRow(const SubjectInfo &info);
    void adjustColumnWidths();
    void applyColumnFlags();
    void loadColumnFlags();
    void saveColumnFlags();
    void showSubjectRecord(const SubjectInfo &info);
    void onSearchScanned(const QString &code);
    bool refuseLiveTest(const QStringList &ids, bool &closeTestAfter);

    Ui::NSubjectMsg *ui;
    SubjectListQuery query;
    SubjectPager *pager = nullptr;
    NAudiometerTest *audiometerViewer();
    NOAETest *oaeViewer();

    QWidget *recordPage = nullptr;
    NAudiometerTest *audiometerView = nullptr;
    NOAETest *oaeView = nullptr;
    QString recordSubjectId;
    QHash<QString, NItemSubjectInfo *> subjectItems;
    SubjectSearch activeSearch;
    QTimer searchTimer;
    ScannerField *scanField = nullptr;
    int subjectTotal = 0;
    int selectedCount = 0;
    int numberColumnWidth = 0;
    int nameColumnWidth = 0;
    QString columnFlags;
    LiveTestProbe liveTestProbe;
    std::function<void()> closeLiveTest;
};
