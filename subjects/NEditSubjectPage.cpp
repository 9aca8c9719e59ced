/*
 * Keeps one working record, editedSubject, in step with the widgets. A mode setter loads the
 * record and fills the form; the field slots then write each finished edit back, so checking and
 * saving work on the record. Birthday and age are two views of one value, and birthdaySyncBlocked
 * stops a date set by code from being handled as the operator's. OK checks the input, tests the
 * number, writes to the store, announces the change and ends the dialog; a failing step leaves the
 * form open. A mode setter must run first, because date changes are ignored until fillForm() lifts
 * the block.
 */
#include "subjects/NEditSubjectPage.h"

#include "ui_NEditSubjectPage.h"

#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"
#include "subjects/ScannerField.h"
#include "subjects/SubjectAge.h"
#include "subjects/SubjectFieldRules.h"
#include "subjects/SubjectInputCheck.h"
#include "subjects/SubjectPageLink.h"
#include "subjects/SubjectStore.h"

#include <QDialog>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

// The form in which the record holds a birthday as text: 5 March 2024 is 20240305.
const char kDateFormat[] = "yyyyMMdd";
const char kRefusedLine[] = "QLineEdit{border:1px solid red }";
const char kRefusedDate[] = "QDateEdit{border:1px solid red }";
// Height of the doctor and device row with its spacing.
constexpr int kTestRowsHeight = 59;

} // namespace

NEditSubjectPage::NEditSubjectPage(QWidget *parent, bool fromRemote)
    : QFrame(parent), ui(new Ui::NEditSubjectPage), fromRemote(fromRemote)
{
    // Also connects the on_object_signal slots by name, so renaming a widget in the form silently
    // cuts off its slot.
    ui->setupUi(this);

    const struct {
        QLineEdit *edit;
        SubjectField field;
    } rules[] = {
        {ui->editNumber, SubjectField::Number},     {ui->editPhone, SubjectField::Phone},
        {ui->editIdentity, SubjectField::Identity}, {ui->editAgeY, SubjectField::AgeYears},
        {ui->editAgeM, SubjectField::AgeMonths},    {ui->editAgeD, SubjectField::AgeDays},
        {ui->editName, SubjectField::Name},         {ui->editLastName, SubjectField::LastName},
        {ui->editAddr, SubjectField::Address},      {ui->editAllergy, SubjectField::Allergy},
    };
    // Validators restrict typing only: setText() still shows a stored or scanned value that breaks
    // the rule. Each one belongs to its field and is deleted with it.
    for (const auto &r : rules)
        r.edit->setValidator(new QRegularExpressionValidator(subjectFieldRule(r.field), r.edit));

    // textEdited reports typing but not setText(), so the age that updateAgeFromBirthday() fills
    // in does not come back here as an edit.
    for (QLineEdit *age : {ui->editAgeY, ui->editAgeM, ui->editAgeD})
        connect(age, &QLineEdit::textEdited, this, &NEditSubjectPage::onAgeEdited);
    ui->editRemark->setPlainLimit(RemarkChars, RemarkLines);
    storedRemark = StoredTextInBox(ui->editRemark);

    ui->btnOk->setDefault(true);
    auto *scanner = new ScannerField(ui->editNumber, this);
    connect(scanner, &ScannerField::scanned, this, &NEditSubjectPage::onNumberScanned);
    ui->editNumber->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->labelErrorText->clear();
    // This is the start state for a form without an age: updateAgeFromBirthday() returns before
    // showAgeParts() when the age is 0/0/0, so the two frames then stay hidden.
    if (AppGlobals::deviceCategory == 'A') {
        ui->frameAgeM->hide();
        ui->frameAgeD->hide();
    }
    if (AppGlobals::subjectSource == 0)
        ui->btnSearchFromCode->hide();
}

NEditSubjectPage::~NEditSubjectPage()
{
    delete ui;
}

// Today as birthday stands for "no age entered yet": an age of 0/0/0 is shown as empty age fields.
void NEditSubjectPage::setNewRecord(const QString &number)
{
    editedSubject = SubjectInfo();
    editedSubject.subjectNum = number;
    editedSubject.birthday = AppGlobals::currentDate.toString(QLatin1String(kDateFormat));
}

void NEditSubjectPage::setAddMode(const QString &number)
{
    editMode = AddSubject;
    setNewRecord(number);
    fillForm();
    hideTestRows();
    ui->editNumber->setFocus();
}

// Does not set fromRemote itself: whether the hospital's fields are locked depends on the value
// given to the constructor.
void NEditSubjectPage::setAddModeFromClient(const SubjectInfo &info)
{
    editMode = AddSubject;
    editedSubject = info;
    fillForm();
    hideTestRows();
    ui->editNumber->setFocus();
}

// Remembers the number the record came with, so that updateSubject() can tell a changed number
// from the subject's own.
void NEditSubjectPage::setModifyMode(const SubjectInfo &info)
{
    editMode = ModifySubject;
    originalNumber = info.subjectNum;
    editedSubject = info;
    fillForm();
    hideTestRows();
    ui->editAllergy->setFocus();
}

// The cursor goes to the first field still to be filled: the number if none was proposed,
// otherwise the name.
void NEditSubjectPage::setAddForTestMode(const QString &number, const QString &deviceSN)
{
    editMode = AddForTest;
    setNewRecord(number);
    fillForm();
    showTestRows(deviceSN);
    if (number.isEmpty())
        ui->editNumber->setFocus();
    else
        ui->editName->setFocus();
}

void NEditSubjectPage::setAddForTestFromClient(const SubjectInfo &info, const QString &deviceSN)
{
    editMode = AddForTest;
    editedSubject = info;
    fillForm();
    showTestRows(deviceSN);
    ui->btnOk->setFocus();
}

// In this mode OK saves nothing; it only ends the dialog as accepted.
void NEditSubjectPage::setConfirmTestMode(const SubjectInfo &info, const QString &deviceSN)
{
    editMode = ConfirmTest;
    editedSubject = info;
    fillForm();
    showTestRows(deviceSN);
    ui->btnSearchFromCode->hide();
    disableInputs();
    // Nothing to type: Return confirms at once.
    ui->btnOk->setFocus();
}

// Doctor and device come from the caller, because showTestRows() would put in the user logged in
// now. With Cancel hidden, OK is the button that closes the form.
void NEditSubjectPage::setViewMode(const SubjectInfo &info, const QString &doctor,
                                   const QString &device)
{
    editMode = ViewMatch;
    editedSubject = info;
    fillForm();
    ui->editTestDoctor->setText(doctor);
    ui->editTestDevice->setText(device);
    ui->btnSearchFromCode->hide();
    disableInputs();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelNumberMark, ui->labelNameMark,
                       ui->labelSexMark, ui->labelAgeMark, ui->btnCancel})
        w->hide();
}

// fromRemote has to be set before fillForm(), which locks the fields by it. The whole record is
// replaced, so values typed before the reply are lost unless the reply carries them.
void NEditSubjectPage::setClientSubjectInfo(const SubjectInfo &info)
{
    editedSubject = info;
    fromRemote = true;
    fillForm();
}

// A device without an entry in the table is shown by its serial number, a login without one as an
// empty doctor.
void NEditSubjectPage::showTestRows(const QString &deviceSN)
{
    ui->editTestDoctor->setText(AppGlobals::users.value(AppGlobals::loginName));
    ui->editTestDevice->setText(AppGlobals::devices.value(deviceSN, deviceSN));
}

// The flag lets the form shrink only once: without it a second call would take another 59 pixels
// from the height.
void NEditSubjectPage::hideTestRows()
{
    if (testRowsHidden)
        return;
    testRowsHidden = true;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelTestDoctor, ui->editTestDoctor,
                       ui->labelTestDevice, ui->editTestDevice})
        w->hide();
    resize(width(), height() - kTestRowsHeight);
}

// Goes further than the lock for remote records in fillForm(), which leaves allergy and remark
// open.
void NEditSubjectPage::disableInputs()
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->editNumber, ui->editLastName, ui->editName,
                       ui->radioMale, ui->radioFemale, ui->editAgeY, ui->editAgeM, ui->editAgeD,
                       ui->editBirthday, ui->editPhone, ui->editAddr, ui->editIdentity,
                       ui->editAllergy, ui->editRemark})
        w->setEnabled(false);
}

// Shows editedSubject, which must be complete before the call. Setting a line edit's text emits no
// editingFinished, so those slots do not write back while the form fills.
void NEditSubjectPage::fillForm()
{
    ui->editNumber->setText(editedSubject.subjectNum);
    ui->editLastName->setText(editedSubject.lastName);
    ui->editName->setText(editedSubject.name);
    if (editedSubject.male)
        ui->radioMale->setChecked(true);
    else
        ui->radioFemale->setChecked(true);

    const QDate birthday = editedSubject.birthdayDate();
    if (birthday.isValid())
        setBirthdayField(birthday);
    // From here on a date change counts as the operator's. The age is then worked out from the
    // record, so it is right even if the date box could not take the birthday.
    birthdaySyncBlocked = false;
    updateAgeFromBirthday();

    ui->editPhone->setText(editedSubject.phone);
    ui->editAddr->setText(editedSubject.addr);
    ui->editIdentity->setText(editedSubject.identity);
    ui->editAllergy->setText(editedSubject.allergy);
    // Filling is no edit: the stored remark stays exactly as it was, also
    // where the box would normalise characters or holds only its start.
    storedRemark.show(editedSubject.remark);

    // Nothing enables these fields again, so a page that has shown a remote record keeps them
    // locked.
    if (fromRemote) {
        for (QWidget *w : std::initializer_list<QWidget *>{ui->editNumber, ui->editLastName,
                           ui->editName, ui->radioMale, ui->radioFemale, ui->editIdentity,
                           ui->editAgeY, ui->editAgeM, ui->editAgeD, ui->editBirthday,
                           ui->editPhone, ui->editAddr})
            w->setEnabled(false);
    }
}

// Sets the date without running the operator's path: dateChanged arrives during setDate(), while
// the block is on. The earlier state is restored instead of plain false, so a call made before the
// first fill leaves the block in place.
void NEditSubjectPage::setBirthdayField(const QDate &date)
{
    const bool wasBlocked = birthdaySyncBlocked;
    birthdaySyncBlocked = true;
    ui->editBirthday->setDate(date);
    birthdaySyncBlocked = wasBlocked;
}

// Reads the birthday from editedSubject and not from the date box, so callers must store a new
// date in the record first.
void NEditSubjectPage::updateAgeFromBirthday()
{
    int years = 0, months = 0, days = 0;
    editedSubject.ageText(&years, &months, &days);
    if (years == 0 && months == 0 && days == 0) {
        ui->editAgeY->clear();
        ui->editAgeM->clear();
        ui->editAgeD->clear();
        return;
    }
    ui->editAgeY->setText(QString::number(years));
    ui->editAgeM->setText(QString::number(months));
    ui->editAgeD->setText(QString::number(days));
    showAgeParts(years);
}

void NEditSubjectPage::showAgeParts(int years)
{
    const AgeParts parts = visibleAgeParts(AppGlobals::deviceCategory, years);
    ui->frameAgeY->show();
    ui->frameAgeM->setVisible(parts != AgeParts::Years);
    ui->frameAgeD->setVisible(parts == AgeParts::YearsMonthsDays);
}

// Turns a typed age into a birthday. Once one box is filled, empty ones count as 0: 3, empty,
// empty is read as 3/0/0.
void NEditSubjectPage::onAgeEdited()
{
    const QString y = ui->editAgeY->text(), m = ui->editAgeM->text(), d = ui->editAgeD->text();
    if (y.isEmpty() && m.isEmpty() && d.isEmpty()) {
        ui->editBirthday->clear();
        return;
    }
    const int years = y.toInt(), months = m.toInt(), days = d.toInt();
    const QDate today = AppGlobals::currentDate;
    const QDate birthday = birthdayFromAge(years, months, days, today);
    if (years > 2) {
        // Hidden at this age; they keep the parts the rounding to 1 January
        // left out, so the fields and the date stay consistent.
        ui->editAgeM->setText(QString::number(today.month() - 1));
        // With today at 15 May the two fields become 4 and 14: going back 4 months and 14 days
        // from 15 May ends on 1 January.
        ui->editAgeD->setText(QString::number(today.day() - 1));
    }
    editedSubject.birthday = birthday.toString(QLatin1String(kDateFormat));
    // Must go through the block, or the date's slot would rewrite the age fields while the
    // operator is still typing in them.
    setBirthdayField(birthday);
    showAgeParts(years);
}

// A date after today is pulled back to today. The record is updated before the age, which is
// calculated from it.
void NEditSubjectPage::on_editBirthday_dateChanged(const QDate &date)
{
    if (birthdaySyncBlocked)
        return;
    const QDate today = AppGlobals::currentDate;
    if (date > today) {
        setBirthdayField(today);
        editedSubject.birthday = today.toString(QLatin1String(kDateFormat));
    } else {
        editedSubject.birthday = date.toString(QLatin1String(kDateFormat));
    }
    updateAgeFromBirthday();
}

// Like the other editingFinished slots, runs on Return or loss of focus, and only with text the
// validator accepts.
void NEditSubjectPage::on_editNumber_editingFinished()
{
    editedSubject.subjectNum = ui->editNumber->text();
}

void NEditSubjectPage::on_editLastName_editingFinished()
{
    editedSubject.lastName = ui->editLastName->text();
}

void NEditSubjectPage::on_editName_editingFinished()
{
    editedSubject.name = ui->editName->text();
}

// clicked comes from the operator only; the setChecked() in fillForm() does not trigger it.
void NEditSubjectPage::on_radioMale_clicked()
{
    editedSubject.setSex(true);
}

void NEditSubjectPage::on_radioFemale_clicked()
{
    editedSubject.setSex(false);
}

void NEditSubjectPage::on_editIdentity_editingFinished()
{
    editedSubject.identity = ui->editIdentity->text();
}

void NEditSubjectPage::on_editPhone_editingFinished()
{
    editedSubject.phone = ui->editPhone->text();
}

void NEditSubjectPage::on_editAddr_editingFinished()
{
    editedSubject.addr = ui->editAddr->text();
}

void NEditSubjectPage::on_editAllergy_editingFinished()
{
    editedSubject.allergy = ui->editAllergy->text();
}

// Asks storedRemark and not the box, which may hold only the start of a long remark.
void NEditSubjectPage::on_editRemark_textChanged()
{
    editedSubject.remark = storedRemark.text();
}

// The style rule names QLineEdit, so field has to be a line edit for the red border to show.
void NEditSubjectPage::refuse(QWidget *field, const QString &text)
{
    field->setStyleSheet(QLatin1String(kRefusedLine));
    ui->labelErrorText->setText(text);
    field->setFocus();
}

bool NEditSubjectPage::checkInput()
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->editNumber, ui->editName, ui->editLastName,
                       ui->editAgeY, ui->editAgeM, ui->editAgeD, ui->editBirthday})
        w->setStyleSheet(QString());
    ui->labelErrorText->clear();

    // The year field is passed along because the record alone cannot tell a birthday of today from
    // an age never entered.
    const SubjectInputFault fault =
        checkSubjectInput(editedSubject, AppGlobals::deviceCategory,
                          ui->editAgeY->text().isEmpty(), AppGlobals::currentDate);
    switch (fault) {
    case SubjectInputFault::None:
        return true;
    case SubjectInputFault::EmptyNumber:
        refuse(ui->editNumber, subjectInputFaultText(fault));
        return false;
    case SubjectInputFault::EmptyLastName:
        refuse(ui->editLastName, subjectInputFaultText(fault));
        return false;
    case SubjectInputFault::EmptyName:
        refuse(ui->editName, subjectInputFaultText(fault));
        return false;
    // Faults without a case of their own are treated as age or birthday faults; a new fault about
    // another field needs its own case above.
    default:
        break;
    }
    for (QLineEdit *age : {ui->editAgeY, ui->editAgeM, ui->editAgeD})
        age->setStyleSheet(QLatin1String(kRefusedLine));
    ui->editBirthday->setStyleSheet(QLatin1String(kRefusedDate));
    ui->labelErrorText->setText(subjectInputFaultText(fault));
    ui->editBirthday->setFocus();
    return false;
}

// A failed query also answers false, but only a number really taken marks the field.
bool NEditSubjectPage::numberIsFree()
{
    bool taken = false;
    if (!subjectNumberTaken(mainConnectionName(), editedSubject.subjectNum, taken))
        return false;
    if (taken)
        refuse(ui->editNumber, tr("该受试者ID已存在"));
    return !taken;
}

bool NEditSubjectPage::insertSubject()
{
    if (!numberIsFree())
        return false;
    // The leading :: selects the store's function; without it the name would mean this method.
    if (!::insertSubject(mainConnectionName(), editedSubject))
        return false;
    SubjectPageLink::subjectAdded();
    return true;
}

// Saves only a record that has a number and is still stored. An unchanged number skips the test
// for a free one, since the subject's own row would make it count as taken.
bool NEditSubjectPage::updateSubject()
{
    if (editedSubject.subjectNum.isEmpty()
        || !subjectStored(mainConnectionName(), editedSubject.subjectId))
        return false;
    if (editedSubject.subjectNum != originalNumber && !numberIsFree())
        return false;
    if (!::updateSubject(mainConnectionName(), editedSubject))
        return false;
    // The saved number is now the subject's own, so a further save compares against it.
    originalNumber = editedSubject.subjectNum;
    SubjectPageLink::subjectModified(editedSubject);
    return true;
}

void NEditSubjectPage::on_btnOk_clicked()
{
    switch (editMode) {
    case AddSubject:
    case AddForTest:
        if (!checkInput() || !insertSubject())
            return;
        break;
    case ModifySubject:
        if (!checkInput() || !updateSubject())
            return;
        break;
    // Confirming and viewing have nothing to save and go straight on to the end of the dialog.
    default:
        break;
    }
    // Reached only after a successful save in the saving modes, so the number sent is the one
    // stored.
    if (fromRemote && AppGlobals::subjectSource == 2)
        SubjectPageLink::requestSetFlagAfterSave(editedSubject.subjectNum);
    endDialog(true);
}

void NEditSubjectPage::on_btnCancel_clicked()
{
    endDialog(false);
}

// Works only while the page's direct parent is the dialog; with any other parent the call does
// nothing.
void NEditSubjectPage::endDialog(bool accepted)
{
    auto *dialog = qobject_cast<QDialog *>(parentWidget());
    if (!dialog)
        return;
    if (accepted)
        dialog->accept();
    else
        dialog->reject();
}

void NEditSubjectPage::on_btnSearchFromCode_clicked()
{
    SubjectPageLink::requestClientSubject(ui->editNumber->text(), this);
}

// setText() emits no editingFinished, so the record gets the code here by hand.
void NEditSubjectPage::onNumberScanned(const QString &code)
{
    ui->editNumber->setText(code);
    editedSubject.subjectNum = code;
    SubjectPageLink::requestClientSubject(code, this);
}
