#pragma once

#include "storage/SqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The station's only way into its databases. Each helper takes a registered
// connection name first, runs one statement (the batch several), reads
// fields as text (NULL gives an empty text) and returns a success flag. A
// failure is shown in the database error box on the GUI thread; on any other
// thread it is only returned. The overloads with values bind them to the
// statement's "?" placeholders; a null QString binds the empty text, an
// invalid QVariant binds NULL.

bool execSql(const QString &connection, const QString &sql);
bool execSql(const QString &connection, const QString &sql, const QVariantList &values);

// True when there is a first row: value = its first field. No row: value
// unchanged, no box, false. Failure: value = the driver's message, box, false.
bool selectValue(const QString &connection, const QString &sql, QString &value);
bool selectValue(const QString &connection, const QString &sql, const QVariantList &values,
                 QString &value);

// The first field of every row; true when there is at least one row. On
// failure the driver's message is appended to the list as it was.
bool selectColumn(const QString &connection, const QString &sql, QStringList &values);
bool selectColumn(const QString &connection, const QString &sql, const QVariantList &values,
                  QStringList &column);

// Fields 0 to fieldCount-1 of every row, row after row, in one flat list;
// true also for no rows. On failure the driver's message is appended.
bool selectRowsFlat(const QString &connection, const QString &sql, int fieldCount,
                    QStringList &values);
bool selectRowsFlat(const QString &connection, const QString &sql, const QVariantList &values,
                    int fieldCount, QStringList &flat);

// One list of fieldCount texts per row; rows is emptied first, also when the
// query then fails.
bool selectRows(const QString &connection, const QString &sql, int fieldCount,
                QList<QStringList> &rows);
bool selectRows(const QString &connection, const QString &sql, const QVariantList &values,
                int fieldCount, QList<QStringList> &rows);

// A field of a row as the station's own database engine holds it: its text
// in UTF-8 (data is null for NULL) and its storage class.
struct EngineField {
    enum Kind { Null, Integer, Float, Text, Blob };
    const char *data = nullptr;
    int size = 0;
    Kind kind = Null;
};

// Fields 0 to fieldCount-1 of every row, handed to row() as the engine holds
// them, without a conversion per value: for statements of hundreds of
// thousands of rows whose texts repeat, so the caller converts each distinct
// text once. A number's text is the one the other helpers give. The fields
// live until row() returns. For connections of the station's own database
// only; on any other, and on failure, false with the box as the other
// helpers show it.
bool readEngineRows(const QString &connection, const QString &sql, const QVariantList &values,
                    int fieldCount, const std::function<void(const EngineField *fields)> &row);

// Runs the statements in one transaction; the first failing one ends the
// batch, which is then rolled back. Without a transaction (none supported or
// one already open) they run one by one and stop at the first failure.
bool execSqlBatch(const QString &connection, const QStringList &statements);
bool execSqlBatch(const QString &connection, const QList<SqlStatement> &statements);

// Hands the title "数据库执行失败" and the text to the presenter (the shell
// installs the database error box, which waits until the operator closes
// it); does nothing on any thread but the GUI thread, nor without one.
void showDbError(const QString &text);

// The storage layer shows nothing itself: the shell installs the box at
// start-up, tests a recorder. An empty function removes the presenter.
using DbErrorPresenter = std::function<void(const QString &title, const QString &text)>;
void setDbErrorPresenter(const DbErrorPresenter &presenter);
// The presenter installed, so that a caller that must not show a box at the
// moment (inside a paint) can hold the failures back and show them after.
DbErrorPresenter dbErrorPresenter();
