#include "reports/StatisticsQuery.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TestInfo.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "storage/StatisticsIndexes.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

const char kContext[] = "NReportStatisticsPage";

QString pageText(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

const char *const kColumnNames[StatisticsColumnCount] = {
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试时间"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试编号"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "受试者ID"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "姓名"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "性别"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "年龄"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试设备"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试医师"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试描述"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "诊断结果"),
};

struct KindRow {
    StatisticsKind kind;
    const char *name;
};

const KindRow kKinds[kStatisticsKindCount] = {
    {{'A', 0}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "纯音听力报告")},
    {{'A', 1}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "职业性噪声聋报告")},
    {{'C', 0}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "耳声发射报告")},
};

const char kSelect[] =
    "select tData.TestDateTime,tData.TestNumber,sData.SubjectNum,sData.LastName||sData.Name,"
    "sData.Sex,sData.Birthday,tData.TestDevSN,uData.DispName,tData.DataDesc,tData.Diagnosis "
    "from TTestDataInfo as tData%1 left join TSubjectInfo as sData%2 on tData.SubjectId = "
    "sData.subjectId left join TUserInfo as uData on uData.LoginName=tData.TestDoctor";

const QString kMinuteFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QDateTime wholeMinute(const QDateTime &dt)
{
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

} // namespace

QStringList statisticsColumnNames()
{
    QStringList names;
    for (const char *name : kColumnNames)
        names << pageText(name);
    return names;
}

StatisticsKind statisticsKind(int index)
{
    return index >= 0 && index < kStatisticsKindCount ? kKinds[index].kind : StatisticsKind{0, 0};
}

QStringList statisticsKindNames()
{
    QStringList names;
    for (const KindRow &row : kKinds)
        names << pageText(row.name);
    return names;
}

QDate periodStartDate(int period, const QDate &today, const QDate &currentStart)
{
    switch (period) {
    case PeriodToday:
        return today;
    case PeriodThisWeek:
        return today.addDays(1 - today.dayOfWeek());
    case PeriodThisMonth:
        return today.addDays(1 - today.day());
    default:
        return currentStart;
    }
}

namespace {

QString indexedBy(bool indexesMade, const QString &index)
{
    return indexesMade ? QStringLiteral(" indexed by \"%1\"").arg(index) : QString();
}

// The conditions on the tests ("tData"), every filter value bound.
void appendTestConditions(const StatisticsFilter &filter, SqlStatement &s)
{
    // Stored times are "yyyy-MM-dd HH:mm:ss" (OAE records without seconds)
    // and compare as text; the end bound is the minute after the last one.
    s.text += QStringLiteral(" where (tData.SubjectId != '00000000') and (tData.TestDateTime >= ? "
                             "and tData.TestDateTime < ?)");
    s.values << wholeMinute(filter.start).toString(kMinuteFormat)
             << wholeMinute(filter.end).addSecs(60).toString(kMinuteFormat);
    if (filter.byDoctor) {
        s.text += QStringLiteral("and (tData.TestDoctor=?)");
        s.values << filter.doctorLogin;
    }
    if (filter.kind >= 0 && filter.kind < kStatisticsKindCount) {
        const StatisticsKind kind = statisticsKind(filter.kind);
        s.text += QStringLiteral("and (tData.TestDevCategroy=? and tData.SubType=?)");
        s.values << QString(QLatin1Char(kind.category)) << kind.subType;
    }
    if (filter.byDevice) {
        s.text += QStringLiteral("and (tData.TestDevSN=?)");
        s.values << filter.deviceSN;
    }
}

QString fieldString(const EngineField &field)
{
    return field.data ? QString::fromUtf8(field.data, field.size) : QString();
}

// Byte strings with their kind (a text, a number's text, a blob), numbered
// in the order first added (subject ids, logins, the texts of a column).
// One block holds their bytes and a table open to linear probing finds them,
// without a copy or an allocation per look-up: a statistic looks up several
// for each of hundreds of thousands of tests.
class ByteTable {
public:
    // The number of the field's bytes; new bytes are added.
    int add(const EngineField &field)
    {
        const uint hash = hashOf(field);
        const int slot = find(field, hash);
        if (probes.at(slot).number >= 0)
            return probes.at(slot).number;
        const int number = count();
        hashes.append(hash);
        kinds.append(char(field.kind));
        bytes.append(field.data, field.size);
        ends.append(bytes.size());
        probes[slot] = {hash, number};
        if (2 * count() > probes.size())
            grow();
        return number;
    }
    // The number of the field's bytes, or -1 when they were never added.
    int number(const EngineField &field) const { return probes.at(find(field, hashOf(field))).number; }
    int count() const { return hashes.size(); }
    // The bytes and kind added as a number; valid until the next add.
    EngineField field(int number) const
    {
        EngineField field;
        const int start = number > 0 ? ends.at(number - 1) : 0;
        field.data = bytes.constData() + start;
        field.size = ends.at(number) - start;
        field.kind = EngineField::Kind(kinds.at(number));
        return field;
    }

private:
    struct Slot {
        uint hash = 0;
        int number = -1;
    };

    static uint hashOf(const EngineField &field)
    {
        return qHashBits(field.data, size_t(field.size), uint(field.kind));
    }

    // The slot holding the bytes, or the empty one where they would go.
    int find(const EngineField &field, uint hash) const
    {
        const int mask = probes.size() - 1;
        for (int slot = int(hash & uint(mask));; slot = (slot + 1) & mask) {
            const Slot &at = probes.at(slot);
            if (at.number < 0)
                return slot;
            if (at.hash != hash)
                continue;
            const EngineField held = this->field(at.number);
            if (held.kind == field.kind && held.size == field.size &&
                std::memcmp(held.data, field.data, size_t(field.size)) == 0)
                return slot;
        }
    }

    void grow()
    {
        QVector<Slot> larger(probes.size() * 2);
        const int mask = larger.size() - 1;
        for (int number = 0; number < count(); ++number) {
            int slot = int(hashes.at(number) & uint(mask));
            while (larger.at(slot).number >= 0)
                slot = (slot + 1) & mask;
            larger[slot] = {hashes.at(number), number};
        }
        probes = larger;
    }

    QVector<Slot> probes = QVector<Slot>(64);
    QVector<uint> hashes;
    QVector<int> ends;
    QByteArray kinds;
    QByteArray bytes;
};

// The texts of a column whose values repeat over many rows (a device, a
// description, a sex): each distinct text is made once and shared by the rows
// that show it. A column of free texts keeps the first few thousand.
class SharedTexts {
public:
    QString text(const EngineField &field)
    {
        if (!field.data)
            return QString();
        const int known = keys.number(field);
        if (known >= 0)
            return texts.at(known);
        const QString made = fieldString(field);
        if (keys.count() < kKept) {
            keys.add(field);
            texts.append(made);
        }
        return made;
    }

private:
    static constexpr int kKept = 4096;
    ByteTable keys;
    QVector<QString> texts;
};

} // namespace

// The description and diagnosis of the tests of a statistic, read from the
// test rows when a row is first shown, sorted or saved, a block of rows at a
// time. Free texts of any length: an index holding them grew by up to a page
// a test, so the statistics index leaves them out.
class LaterTexts {
public:
    LaterTexts(const QVector<qint64> &testRows, const QVector<QString> &testNumbers)
        : testRows(testRows), testNumbers(testNumbers), texts(2 * testRows.size()),
          blockRead((testRows.size() + kBlock - 1) / kBlock, false)
    {
    }

    QString text(int row, int code)
    {
        if (!blockRead.at(row / kBlock))
            read(row / kBlock);
        return texts.at(2 * row + (code == ColDiagnosis ? 1 : 0));
    }

private:
    // About two screens of rows: what a fit, a paint or a scroll step needs.
    static constexpr int kBlock = 64;

    void read(int block)
    {
        // Marked first: a failure's box is shown once, and the events it
        // handles while it waits do not read the block again.
        blockRead[block] = true;
        const int first = block * kBlock;
        const int last = qMin(testRows.size(), first + kBlock);
        QVariantList ids;
        QStringList marks;
        for (int row = first; row < last; ++row) {
            if (row > first && testRows.at(row) == testRows.at(row - 1))
                continue; // a test shown twice, for a subject stored twice
            ids << testRows.at(row);
            marks << QStringLiteral("?");
        }
        QHash<qint64, int> found; // test row -> its texts in read
        QVector<QString> read;
        readEngineRows(mainConnectionName(),
                       QStringLiteral("select rowid,TestNumber,DataDesc,Diagnosis from TTestDataInfo "
                                      "where rowid in (%1)")
                           .arg(marks.join(QLatin1Char(','))),
                       ids, 4, [&](const EngineField *f) {
                           found.insert(QByteArray(f[0].data, f[0].size).toLongLong(), read.size());
                           read << fieldString(f[1]) << descriptions.text(f[2])
                                << diagnoses.text(f[3]);
                       });
        for (int row = first; row < last; ++row) {
            const int at = found.value(testRows.at(row), -1);
            // A test removed or stored again under its row since the
            // statistic was read shows no texts rather than another's.
            if (at < 0 || read.at(at) != testNumbers.at(row))
                continue;
            texts[2 * row] = read.at(at + 1);
            texts[2 * row + 1] = read.at(at + 2);
        }
    }

    const QVector<qint64> testRows;
    const QVector<QString> testNumbers;
    QVector<QString> texts; // description and diagnosis of each row
    QVector<bool> blockRead;
    SharedTexts descriptions;
    SharedTexts diagnoses;
};

namespace {

struct SubjectTexts {
    QString number;
    QString name;
    QString sex;
    QString birthday;
    int next = -1; // the next subject stored under the same id
};

const char kTestsSelect[] =
    "select tData.TestDateTime,tData.TestNumber,tData.SubjectId,tData.TestDevSN,tData.TestDoctor,"
    "tData.rowid from TTestDataInfo as tData%1";
const char kSubjectsSelect[] =
    "select SubjectId,SubjectNum,LastName||Name,Sex,Birthday from TSubjectInfo%1";
// The subjects of some ids, compared with the stored ids as the join of the
// tables compares them: the id column's affinity turns an id that looks like
// a number into that number, so an id stored as a number is found.
const char kSubjectsOfIds[] =
    "select ids.column1,sData.SubjectNum,sData.LastName||sData.Name,sData.Sex,sData.Birthday "
    "from (values %1) as ids join TSubjectInfo as sData%2 on sData.SubjectId = ids.column1";
// Ids bound to one statement when the subjects are read by their ids.
constexpr int kIdsAtOnce = 500;

// An id bound as the test holds it: a text by its own bytes (cast, so bytes
// that are not valid UTF-8 stay as they are), a number as that number.
QString idMark(const EngineField &id)
{
    return id.kind == EngineField::Text ? QStringLiteral("(cast(? as text))") : QStringLiteral("(?)");
}

QVariant idValue(const EngineField &id)
{
    const QByteArray bytes(id.data, id.size);
    switch (id.kind) {
    case EngineField::Integer:
        return bytes.toLongLong();
    case EngineField::Float:
        return bytes.toDouble();
    default:
        return bytes;
    }
}

// What one statistic reads: the tests in the statement's order, each with the
// subject it names, the doctors' names, and the subjects themselves. Ids held
// as texts are joined by their bytes, as the engine compares them; the few
// that name no subject by their bytes are looked up by the engine where the
// file holds ids as numbers. The engine compares the logins by their bytes
// only when they are stored as texts, once each, as the station stores them;
// a file holding anything else there is read by the single statement.
class StatisticsRead {
public:
    StatisticsRead(const StatisticsFilter &filter, bool indexesMade, StatisticsRows &rows)
        : filter(filter), indexesMade(indexesMade), rows(rows)
    {
    }

    bool run()
    {
        rows.clear();
        // Without the statistics indexes (a file where they could not be
        // made) the single statement reads the statistic.
        if (indexesMade) {
            // A read that fails leaves no rows, never some of them.
            if (!readDoctors() || !readTests() ||
                (plain && subjectIds.count() > 0 && !readSubjects())) {
                rows.clear();
                return false;
            }
            if (plain) {
                fillSubjects();
                rows.readTextsLater(testRows, testNumbers);
                return true;
            }
            rows.clear();
        }
        const SqlStatement s = statisticsQuery(filter, indexesMade);
        QList<QStringList> joined;
        const bool read =
            selectRows(mainConnectionName(), s.text, s.values, StatisticsColumnCount, joined);
        rows = StatisticsRows(joined);
        return read;
    }

private:
    bool readDoctors()
    {
        return readEngineRows(
            mainConnectionName(), QStringLiteral("select LoginName,DispName from TUserInfo"), {}, 2,
            [this](const EngineField *f) {
                if (f[0].kind == EngineField::Null)
                    return;
                if (f[0].kind != EngineField::Text || logins.number(f[0]) >= 0) {
                    plain = false;
                    return;
                }
                logins.add(f[0]);
                doctorNames.append(fieldString(f[1]));
            });
    }

    bool readTests()
    {
        SqlStatement s;
        s.text = QString::fromLatin1(kTestsSelect).arg(indexedBy(true, statisticsTestIndexName()));
        appendTestConditions(filter, s);
        return readEngineRows(mainConnectionName(), s.text, s.values, 6, [this](const EngineField *f) {
            if (f[4].kind != EngineField::Text && f[4].kind != EngineField::Null)
                plain = false;
            subjectOfRow.append(subjectIds.add(f[2]));
            const int doctor = f[4].data ? logins.number(f[4]) : -1;
            QString *row = rows.appendRow();
            row[ColTestTime] = fieldString(f[0]);
            row[ColTestNumber] = fieldString(f[1]);
            row[ColDevice] = devices.text(f[3]);
            if (doctor >= 0)
                row[ColDoctor] = doctorNames.at(doctor);
            testRows.append(QByteArray(f[5].data, f[5].size).toLongLong());
            testNumbers.append(row[ColTestNumber]);
        });
    }

    // Keeps a subject read for the id it was read for.
    void take(const EngineField *f)
    {
        const int wanted = subjectIds.number(f[0]);
        if (wanted < 0)
            return;
        const int stored = subjects.size();
        subjects.append({fieldString(f[1]), fieldString(f[2]), sexes.text(f[3]), fieldString(f[4])});
        if (lastSubject.at(wanted) < 0)
            firstSubject[wanted] = stored;
        else
            subjects[lastSubject.at(wanted)].next = stored;
        lastSubject[wanted] = stored;
    }

    // A statistic that names many of the stored subjects reads them all from
    // their index in its order; a few are looked up by their ids. Reading
    // them all, a subject whose id is held as a number is found by the
    // engine for the ids that found no subject by their bytes.
    bool readSubjects()
    {
        firstSubject.fill(-1, subjectIds.count());
        lastSubject.fill(-1, subjectIds.count());
        // The largest row number bounds how many subjects are stored.
        QString lastRow;
        if (!selectValue(mainConnectionName(), QStringLiteral("select max(rowid) from TSubjectInfo"),
                         lastRow))
            return false;
        QVector<int> wanted;
        if (qint64(subjectIds.count()) * 2 < lastRow.toLongLong()) {
            for (int number = 0; number < subjectIds.count(); ++number)
                wanted << number;
            return readSubjectsOf(wanted);
        }
        bool numbersStored = false;
        const QString select =
            QString::fromLatin1(kSubjectsSelect).arg(indexedBy(true, statisticsSubjectIndexName()));
        if (!readEngineRows(mainConnectionName(), select, {}, 5, [&](const EngineField *f) {
                if (f[0].kind == EngineField::Integer || f[0].kind == EngineField::Float)
                    numbersStored = true;
                else
                    take(f);
            }))
            return false;
        if (!numbersStored)
            return true;
        for (int number = 0; number < subjectIds.count(); ++number)
            if (firstSubject.at(number) < 0)
                wanted << number;
        return readSubjectsOf(wanted);
    }

    // The subjects of the ids of these numbers, compared as the join does.
    bool readSubjectsOf(const QVector<int> &numbers)
    {
        const QString index = indexedBy(true, statisticsSubjectIndexName());
        for (int first = 0; first < numbers.size(); first += kIdsAtOnce) {
            QVariantList some;
            QStringList marks;
            for (int i = first; i < qMin(numbers.size(), first + kIdsAtOnce); ++i) {
                const EngineField id = subjectIds.field(numbers.at(i));
                some << idValue(id);
                marks << idMark(id);
            }
            const QString sql = QString::fromLatin1(kSubjectsOfIds).arg(marks.join(QLatin1Char(',')), index);
            if (!readEngineRows(mainConnectionName(), sql, some, 5,
                                [this](const EngineField *f) { take(f); }))
                return false;
        }
        return true;
    }

    // Each row gets its subject's texts; a subject stored twice under one id
    // gives the test a row for each, as the join of the tables does.
    void fillSubjects()
    {
        const auto place = [](QString *row, const SubjectTexts &subject) {
            row[ColSubjectNum] = subject.number;
            row[ColName] = subject.name;
            row[ColSex] = subject.sex;
            row[ColAge] = subject.birthday;
        };
        const bool twice = std::any_of(subjects.cbegin(), subjects.cend(),
                                       [](const SubjectTexts &s) { return s.next >= 0; });
        if (!twice) {
            for (int r = 0; r < rows.size(); ++r) {
                const int stored = firstSubject.value(subjectOfRow.at(r), -1);
                if (stored < 0)
                    continue;
                const SubjectTexts &subject = subjects.at(stored);
                rows.setText(r, ColSubjectNum, subject.number);
                rows.setText(r, ColName, subject.name);
                rows.setText(r, ColSex, subject.sex);
                rows.setText(r, ColAge, subject.birthday);
            }
            return;
        }
        StatisticsRows joined;
        QVector<qint64> joinedTestRows;
        QVector<QString> joinedNumbers;
        const auto copy = [&](int r) {
            QString *row = joined.appendRow();
            for (int code = 0; code < StatisticsColumnCount; ++code)
                row[code] = rows.text(r, code);
            joinedTestRows.append(testRows.at(r));
            joinedNumbers.append(testNumbers.at(r));
            return row;
        };
        for (int r = 0; r < rows.size(); ++r) {
            int stored = firstSubject.value(subjectOfRow.at(r), -1);
            if (stored < 0)
                copy(r);
            for (; stored >= 0; stored = subjects.at(stored).next)
                place(copy(r), subjects.at(stored));
        }
        rows = joined;
        testRows = joinedTestRows;
        testNumbers = joinedNumbers;
    }

    const StatisticsFilter &filter;
    const bool indexesMade;
    StatisticsRows &rows;
    bool plain = true;
    ByteTable logins;
    QVector<QString> doctorNames; // by the number of the login
    ByteTable subjectIds;
    QVector<int> subjectOfRow;
    QVector<qint64> testRows;     // the row of each test in its table
    QVector<QString> testNumbers; // by row, to check the texts read later
    QVector<SubjectTexts> subjects; // as read
    QVector<int> firstSubject;      // by the number of the id; -1 for none
    QVector<int> lastSubject;
    SharedTexts devices;
    SharedTexts sexes;
};

} // namespace

SqlStatement statisticsQuery(const StatisticsFilter &filter, bool indexesMade)
{
    // The planner prefers the subject's primary key, whose look-up reads the
    // wide subject row as well; the statistics indexes answer the query alone,
    // without reading a test's recorded data or a subject's other columns.
    SqlStatement s;
    s.text = QString::fromLatin1(kSelect).arg(indexedBy(indexesMade, statisticsTestIndexName()),
                                              indexedBy(indexesMade, statisticsSubjectIndexName()));
    appendTestConditions(filter, s);
    return s;
}

bool readStatisticsRows(const StatisticsFilter &filter, bool indexesMade, StatisticsRows &rows)
{
    return StatisticsRead(filter, indexesMade, rows).run();
}

StatisticsCells::StatisticsCells(const QHash<QString, QString> &deviceAliases, const QDate &today)
    : aliases(deviceAliases),
      today(today),
      male(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "男"))),
      female(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "女"))),
      ageUnits(AgeUnits::translated())
{
}

QString StatisticsCells::text(int code, const StatisticsRows &rows, int row) const
{
    return text(code, rows.text(row, code), code == ColAge ? rows.text(row, ColTestTime) : QString());
}

QString StatisticsCells::text(int code, const QString &value, const QString &testTime) const
{
    switch (code) {
    case ColSex:
        return value == QLatin1String("1") ? male : female;
    case ColAge: {
        // As calcAgeText(birthday, testDateKey(test time)), with today taken once.
        const QDate tested = testDate(testTime);
        return ageSpanText(ageSpan(dateFromKey(value), tested.isValid() ? tested : today),
                           ageUnits);
    }
    case ColDevice:
        return aliases.value(value, value);
    default:
        return value;
    }
}

StatisticsRows::StatisticsRows(const QList<QStringList> &lists)
{
    texts.reserve(lists.size() * StatisticsColumnCount);
    for (const QStringList &list : lists)
        for (int code = 0; code < StatisticsColumnCount; ++code)
            texts.append(list.value(code));
}

QString StatisticsRows::text(int row, int code) const
{
    if (later && (code == ColDescription || code == ColDiagnosis))
        return later->text(row, code);
    return texts.at(row * StatisticsColumnCount + code);
}

void StatisticsRows::readTextsLater(const QVector<qint64> &testRows, const QVector<QString> &testNumbers)
{
    later = QSharedPointer<LaterTexts>::create(testRows, testNumbers);
}

void StatisticsRows::clear()
{
    texts = QVector<QString>();
    later.reset();
}

QStringList StatisticsRows::row(int row) const
{
    QStringList list;
    list.reserve(StatisticsColumnCount);
    for (int code = 0; code < StatisticsColumnCount; ++code)
        list << text(row, code);
    return list;
}

QString *StatisticsRows::appendRow()
{
    const int first = texts.size();
    texts.resize(first + StatisticsColumnCount);
    return texts.data() + first;
}

QList<int> parseDisplayColumns(const QString &dispCol)
{
    QList<int> codes;
    const QStringList parts = dispCol.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok && code >= 0 && code < StatisticsColumnCount && !codes.contains(code))
            codes << code;
    }
    return codes;
}

QString displayColumnsText(const QList<int> &codes)
{
    QStringList parts{QStringLiteral("-1")};
    for (int code : codes)
        parts << QString::number(code);
    return parts.join(QLatin1Char('_'));
}

QString statisticsCountText(const QString &language, int rows, int checked)
{
    if (rows <= 0)
        return QString();
    if (language == QLatin1String("zh"))
        return checked < 1 ? QStringLiteral("(共 %1 条)").arg(rows)
                           : QStringLiteral("(共 %1 条,选中 %2 条)").arg(rows).arg(checked);
    if (language == QLatin1String("en"))
        return checked < 1 ? QStringLiteral("(total %1 items)").arg(rows)
                           : QStringLiteral("(total %1 items, select %2 items)").arg(rows).arg(checked);
    return QString();
}
