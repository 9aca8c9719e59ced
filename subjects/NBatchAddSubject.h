#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

namespace Ui {
class NBatchAddSubject;
}

// Takes over, in one step, the subjects the hospital's database holds and
// the station has not read yet. The page never talks to the database worker:
// it asks through the subject page's signals and gets the worker's replies
// through the subject page's re-emitted signals, which the subject page
// connects to the three receivers below when it opens this page.
class NBatchAddSubject : public QFrame {
    Q_OBJECT

public:
    explicit NBatchAddSubject(QWidget *parent = nullptr);
    ~NBatchAddSubject() override;

    void refresh();
    void onClientSubjectInfoReturn(const QList<QStringList> &rows);
    void onBatchGetClientErr(const QString &err);
    void onUpdateSubjectErrList(int insertCount, int writeCount, const QStringList &errList);

    // True once an import stored at least one subject.
    bool isImported() const { return importedFlag; }

private slots:
    void on_btnRefresh_clicked();
    void on_btnWrite_clicked();

private:
    QList<QStringList> tableRows() const;
    void appendLog(const QString &line);
    QString clockText() const;
    void enableButtons();

    Ui::NBatchAddSubject *ui;
    bool importedFlag = false;
};
