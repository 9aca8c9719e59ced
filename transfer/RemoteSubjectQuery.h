#pragma once

#include "storage/SqlStatement.h"
#include "subjects/RemoteSubjectFields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// How the host system's subject table maps onto the station's subject
// fields, and the statements that read it. A subject travels as eleven texts
// in field order: number, family name, given name, sex, birthday, phone,
// address, identity number, allergy, remark, creation time. The same
// positions index the column names; an empty name means the host system does
// not keep that field. Every value is bound; only the checked names are part
// of the SQL text.
class RemoteSubjectQuery {
public:
    enum Field {
        SubjectNum,
        LastName,
        Name,
        Sex,
        Birthday,
        Phone,
        Addr,
        Identity,
        Allergy,
        Remark,
        CreateDT,
        FieldCount
    };

    RemoteSubjectQuery() = default;
    RemoteSubjectQuery(const QString &table, const QStringList &columns,
                       const QString &finishCtrl);

    // Empty when the table, every column and the read flag are usable names
    // and there are eleven columns with a subject number; otherwise the
    // translated reason.
    QString problem() const;

    // "CONVERT(varchar(100), <column>, 23)" for the birthday, ", 120)" for
    // the creation time, the column itself for every other field.
    static QString selectExpression(int field, const QString &column);

    SqlStatement batchSelect() const;
    // The creation time is not read for one subject.
    SqlStatement oneSubjectSelect(const QString &number) const;
    // Nothing to run (empty text) when there is no read-flag column.
    SqlStatement readFlagUpdate(const QString &number) const;
    // How many rows of that number are marked read.
    SqlStatement readFlagCount(const QString &number) const;

    // One fetched row in field order. With the whole name in one column
    // (family and given name mapped to the same column) the first character
    // is the family name and the rest the given name.
    QStringList subjectRow(const QStringList &selectedValues, bool oneSubject) const;

    // How many values a row of batchSelect or oneSubjectSelect holds.
    int selectedCount(bool oneSubject) const { return selectedFields(oneSubject).size(); }

    bool splitsName() const;
    bool hasReadFlag() const { return !finishCtrl.isEmpty(); }

    QString table;
    QStringList columns;
    QString finishCtrl;

private:
    QList<int> selectedFields(bool oneSubject) const;
    SqlStatement select(bool oneSubject) const;
};


// One result row into the report kind's table: the columns whose names are
// set, in order, with the values at the same positions. An empty text with
// the reason in problem when a name is unusable or a value is missing.
SqlStatement resultRowInsert(const QString &table, const QStringList &columns,
                             const QStringList &values, QString *problem);
