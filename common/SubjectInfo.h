#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One tested person as the subject pages, test pages, reports and transfer
// workers pass it around. A plain value: copied, never shared between threads.
class SubjectInfo {
public:
    SubjectInfo();

    // Columns in the order of the subject list query: SubjectId, SubjectNum,
    // LastName, Name, Sex, Birthday, Phone, Addr, Identity, Allergy, Remark,
    // TestCount, LastTestDT. A short row leaves the remaining fields at their
    // defaults.
    static SubjectInfo fromRow(const QStringList &row);

    void setSex(bool isMale);
    bool isMale() const { return male; }

    // Age from the birthday to the program's today; counts through the
    // out-parameters that are given.
    QString ageText(int *years = nullptr, int *months = nullptr, int *days = nullptr) const;
    // Age at a "yyyyMMdd" date, normally the test date.
    QString ageTextAt(const QString &date) const;
    // The stored birthday read strictly; invalid (no birthday) when it is
    // not eight digits naming a day.
    QDate birthdayDate() const;
    // "yyyy.MM.dd", or empty when the birthday is no date.
    QString birthdayText() const;
    QString fullName() const;

    QString subjectNum;
    QString lastName;
    QString name;
    QString sexText;
    QString birthday; // "yyyyMMdd"
    QString phone;
    QString addr;
    QString identity;
    QString allergy;
    QString remark;
    int testCount = 0;
    QString lastTestDT;
    QString subjectId; // 32 hexadecimal digits
    bool male = true;
};

// The interface language's word for the sex ("男"/"女", "Male"/"Female").
QString sexDisplayText(bool male);

Q_DECLARE_METATYPE(SubjectInfo)
