#pragma once

#include "common/SubjectInfo.h"
#include "nControls/StoredTextInBox.h"

#include <QDate>
#include <QFrame>
#include <QString>

class QLineEdit;

namespace Ui {
class NEditSubjectPage;
}

// The form on which a subject is added, modified, confirmed before a test or
// shown read-only. It is always the page of an NDialog and ends that dialog
// itself: OK accepts after a successful save, Cancel rejects. Read the saved
// record with subjectInfo() after exec() returned 1.
class NEditSubjectPage : public QFrame {
    Q_OBJECT

public:
    enum EditSubjectMode { AddSubject = 0, ModifySubject = 1, AddForTest = 2, ConfirmTest = 3, ViewMatch = 4 };
    // What the remark box holds (UTF-16 units, lines): a note as long as a
    // diagnosis, laid out at once whatever the operator pastes.
    static constexpr int RemarkChars = 10000;
    static constexpr int RemarkLines = 200;

    NEditSubjectPage(QWidget *parent, bool fromRemote);
    ~NEditSubjectPage() override;

    void setAddMode(const QString &number);
    void setAddModeFromClient(const SubjectInfo &info);
    void setModifyMode(const SubjectInfo &info);
    void setAddForTestMode(const QString &number, const QString &deviceSN);
    void setAddForTestFromClient(const SubjectInfo &info, const QString &deviceSN);
    void setConfirmTestMode(const SubjectInfo &info, const QString &deviceSN);
    void setViewMode(const SubjectInfo &info, const QString &doctor, const QString &device);

    // The reply of a remote look-up this page asked for: the record replaces
    // the form's and the fields from the hospital become read-only. Invokable:
    // the transfer queue finds the asking page by its object name.
    Q_INVOKABLE void setClientSubjectInfo(const SubjectInfo &info);

    SubjectInfo subjectInfo() const { return editedSubject; }
    int mode() const { return editMode; }

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_editNumber_editingFinished();
    void on_editLastName_editingFinished();
    void on_editName_editingFinished();
    void on_radioMale_clicked();
    void on_radioFemale_clicked();
    void on_editIdentity_editingFinished();
    void on_editPhone_editingFinished();
    void on_editAddr_editingFinished();
    void on_editAllergy_editingFinished();
    void on_editRemark_textChanged();
    void on_editBirthday_dateChanged(const QDate &date);
    void on_btnSearchFromCode_clicked();

private:
    // A scanned code is the number, asked of the remote source at once.
    void onNumberScanned(const QString &code);
    void setNewRecord(const QString &number);
    void fillForm();
    void updateAgeFromBirthday();
    void showAgeParts(int years);
    void onAgeEdited();
    void setBirthdayField(const QDate &date);
    void showTestRows(const QString &deviceSN);
    void hideTestRows();
    void disableInputs();
    bool checkInput();
    bool insertSubject();
    bool updateSubject();
    bool numberIsFree();
    void refuse(QWidget *field, const QString &text);
    void endDialog(bool accepted);

    Ui::NEditSubjectPage *ui;
    int editMode = AddSubject;
    SubjectInfo editedSubject;
    QString originalNumber;
    bool birthdaySyncBlocked = true;
    bool testRowsHidden = false;
    StoredTextInBox storedRemark;
    bool fromRemote;
};
