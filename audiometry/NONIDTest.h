#pragma once

#include "audiometry/NONIDCalculation.h"

#include <QFrame>
#include <QList>

class NItemTestToONID;
class NPureToneTestChart;
class SubjectInfo;
class TestInfo;

namespace Ui {
class NONIDTest;
}

// The noise-deafness evaluation of one subject: the subject's stored
// pure-tone tests as rows to tick, the evaluation over the ticked ones after
// every tick, the combined table and the diagnosis text for the host page.
// A stored evaluation is shown from its own text, every test ticked.
class NONIDTest : public QFrame {
    Q_OBJECT

public:
    explicit NONIDTest(QWidget *parent = nullptr);
    ~NONIDTest() override;

    void loadTests(const SubjectInfo &subject);
    void viewTest(const SubjectInfo &subject, const TestInfo &test);
    bool saveTest(const QString &subjectId, TestInfo &test);
    void reloadSettings();
    QString diagnosisText() const { return calculation.diagnosisText(); }
    // The analysis box's text of the last evaluation: its notes and advice,
    // then the diagnosis; what the page reports after every evaluation.
    QString analysisText() const;
    bool isSelectionEmpty() const { return selectedRows.isEmpty(); }

    static QString chopTrailingNewline(const QString &text);

    // For the host page and tests.
    QList<NItemTestToONID *> testRows() const { return rows; }
    const NONIDCalculation &evaluation() const { return calculation; }

signals:
    void signal_updateAuxiliaryDiagnosis(QString str);
    void signal_setFinishEnabeld(bool isEnabled);

public slots:
    void recalculate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btnHide_clicked();
    void on_tabWidget_tabBarClicked(int index);

private:
    void loadSettings();
    void prepareList(const SubjectInfo &subject);
    void clearTests();
    NItemTestToONID *addTestItem();
    void onItemView(NItemTestToONID *row);

    Ui::NONIDTest *ui;
    NONIDCalculation calculation;
    QList<NItemTestToONID *> rows;
    QList<NItemTestToONID *> selectedRows;
    NPureToneTestChart *detailChart = nullptr;
    bool calculationOk = false;
};
