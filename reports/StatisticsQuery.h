#pragma once

#include "common/GlobalHelpers.h"
#include "storage/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// What the statistics page asks of the stored tests, without any widget: the
// period presets, the query with every filter value bound, the cell texts of
// the result columns and the column choice kept in system.ini.

// Result columns; a code is the index of a column's text in a result row.
enum StatisticsColumn {
    ColTestTime = 0,
    ColTestNumber,
    ColSubjectNum,
    ColName,
    ColSex,
    ColAge,
    ColDevice,
    ColDoctor,
    ColDescription,
    ColDiagnosis,
    StatisticsColumnCount
};

// The ten translated column names in code order.
QStringList statisticsColumnNames();

// Report kinds offered by the page: pure tone, noise deafness, OAE.
struct StatisticsKind {
    char category;
    int subType;
};
constexpr int kStatisticsKindCount = 3;
StatisticsKind statisticsKind(int index);
// The three translated kind names in kind order.
QStringList statisticsKindNames();

// Periods of the period combo box.
enum StatisticsPeriod { PeriodToday = 0, PeriodThisWeek, PeriodThisMonth, PeriodCustom };

// The first day of a preset period that contains today (the week starts on
// Monday); for the custom period the start it had.
QDate periodStartDate(int period, const QDate &today, const QDate &currentStart);

struct StatisticsFilter {
    QDateTime start; // the minutes shown in the page's date edits
    QDateTime end;
    bool byDoctor = false;
    QString doctorLogin;
    int kind = -1; // index of statisticsKind, -1 for all kinds
    bool byDevice = false;
    QString deviceSN;
};

// Both bounds are whole minutes and both belong to the period: a test stored
// at 23:59:59 of the last minute is counted, one at the next minute is not.
// Records that belong to no subject never are. With indexesMade (the
// statistics indexes of the file were made) the tests and each subject are
// read from their statistics indexes.
SqlStatement statisticsQuery(const StatisticsFilter &filter, bool indexesMade = false);

class LaterTexts;
struct KeptTexts;
struct PackedRows;

// The rows of a statistic, the ten texts of each in code order. Hundreds of
// thousands of rows are read, kept and let go without a list of their own
// each: rows read from the statistics indexes are held packed (a row holds
// numbers, and its texts are made when asked for), rows given as texts in
// one block. The tests' descriptions and diagnoses, free texts of any
// length, may be read from the file when a row first needs them.
class StatisticsRows {
public:
    StatisticsRows() = default;
    // Each list's first ten texts; a shorter list's missing ones are empty.
    explicit StatisticsRows(const QList<QStringList> &lists);
    explicit StatisticsRows(const QSharedPointer<const PackedRows> &packed);

    int size() const;
    bool isEmpty() const { return size() == 0; }
    QString text(int row, int code) const;
    // The ten texts of a row.
    QStringList row(int row) const;
    // Where a column's texts are those of a few stored values shared by its
    // rows (a subject's number, name or sex, a device, a doctor, in rows read
    // packed): the values, and each row's place among them, -1 for none.
    // False where the rows hold texts of their own.
    bool valuePlaces(int code, QStringList &values, QVector<int> &placeOfRow) const;
    // Rows given as texts: a new last row of ten null texts, to be filled
    // in before the next one.
    QString *appendRow();
    // The descriptions and diagnoses of packed rows are read from their
    // test rows when first asked for; allTexts reads those of every row at
    // once (rowid, test number, description, diagnosis). Copies share what
    // was read. Those an earlier statistic read in the file as it is now
    // (the same fileStamp) are taken from it.
    void readTextsLater(const SqlStatement &allTexts, const QString &fileStamp = QString(),
                        const KeptTexts *earlier = nullptr);
    // Reads the descriptions and diagnoses of these rows (all rows) that
    // were not read yet, at once. A read that fails shows no box: false,
    // with the database's text, and the rows stay unread.
    bool readTexts(const QVector<int> &rows, QString &failure) const;
    bool readAllTexts(QString &failure) const;
    // A row's text asked for a read that failed (a paint, a fit): the
    // handler gets the database's text, for a box shown after the paint,
    // and the texts are not read again until readTextsAgain.
    void onTextsUnread(const std::function<void(const QString &)> &handler) const;
    void readTextsAgain() const;
    // The descriptions and diagnoses read so far (and those of a wider
    // statistic they were taken from), with the state of the file they were
    // read in; null when they cannot be told current, or when a fit reads
    // them again as cheaply.
    QSharedPointer<const KeptTexts> keptTexts() const;
    // Lets go of this copy of the texts (QVector::clear would copy them
    // first while another copy shares them).
    void clear();

private:
    QVector<QString> texts; // rows given as texts, ten a row
    QSharedPointer<const PackedRows> packed;
    QSharedPointer<LaterTexts> later;
};

// Reads the rows of the statistic into rows (emptied first): the rows and
// texts the single statement above gives, in its order, with each repeated
// text (a subject's fields, a doctor's name, a device, a description) held
// once for all the rows that show it. With the statistics indexes the tests
// are read first, then the subjects they name, from the whole subject index
// when the tests name many of the stored subjects, otherwise by their ids;
// the descriptions and diagnoses when a row needs them. Without them, the
// single statement. False, with the database box, when a read fails. The
// descriptions and diagnoses an earlier statistic read are taken for the
// same tests when the file has not changed since (the engine's counts of
// changes are the same), rather than read again.
bool readStatisticsRows(const StatisticsFilter &filter, bool indexesMade, StatisticsRows &rows,
                        const QSharedPointer<const KeptTexts> &earlier = {});

// The texts the columns of one query's rows show. What does not depend on the
// row (the translated words, the program's today for a test without a date,
// the device aliases) is taken once, when the rows are shown.
class StatisticsCells {
public:
    StatisticsCells() = default;
    StatisticsCells(const QHash<QString, QString> &deviceAliases, const QDate &today);

    // The text of a column for a row of a statistic. The age is the
    // subject's at the test's date.
    QString text(int code, const StatisticsRows &rows, int row) const;
    // The text of a column for a stored value, for any column but the age.
    QString valueText(int code, const QString &value) const { return text(code, value, QString()); }

private:
    QString text(int code, const QString &value, const QString &testTime) const;

    QHash<QString, QString> aliases;
    QDate today;
    QString male;
    QString female;
    AgeUnits ageUnits;
    static constexpr int kYearTexts = 150;
    QVector<QString> yearTexts; // the text of each age in whole years
};

// The displayed columns of a DispCol setting ("-1_0_1_3"): codes 0 to 9 in
// their order, each once. "-1" (the tick-box column) and whatever else a
// hand-edited file holds are left out.
QList<int> parseDisplayColumns(const QString &dispCol);
// The setting's text for displayed columns: "-1", then the codes, joined by "_".
QString displayColumnsText(const QList<int> &codes);

// The count after the title: "(共 25 条,选中 3 条)"; empty for no rows or a
// language other than "zh" and "en".
QString statisticsCountText(const QString &language, int rows, int checked);
