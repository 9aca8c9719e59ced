#include "reports/StatisticsQuery.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TestInfo.h"
#include "storage/HeldDbError.h"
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

// What tells whether the file changed: the engine's count of the changes
// others made to it and of those this connection made. Empty when it cannot
// be read, which matches nothing.
QString fileStamp()
{
    HeldDbError held;
    QString others;
    QString own;
    if (!selectValue(mainConnectionName(), QStringLiteral("pragma data_version"), others) ||
        !selectValue(mainConnectionName(), QStringLiteral("select total_changes()"), own))
        return QString();
    return others + QLatin1Char('/') + own;
}

} // namespace

// The rows a statistic read from the statistics indexes, packed: a row holds
// numbers, not texts. Its test time and test number are its bytes in one
// block; its subject, device and doctor are places among their texts, each
// made once. Hundreds of thousands of rows are read, kept and let go
// without a text of their own each; a cell's text is made when it is asked.
struct PackedRows {
    struct Subject {
        QString number;
        QString name;
        QString sex;
        QString birthday;
        int next = -1; // the next subject stored under the same id
    };

    int size() const { return subjects.size(); }

    // Adds a row with the test time and number given as the engine holds
    // them; its subject, device and doctor are set apart.
    void append(const EngineField &time, const EngineField &number, qint64 testRow)
    {
        bytes.append(time.data, time.size);
        ends.append(bytes.size());
        bytes.append(number.data, number.size);
        ends.append(bytes.size());
        testRows.append(testRow);
        subjects.append(-1);
        devices.append(-1);
        doctors.append(-1);
    }
    // Adds a copy of a row of other with its own subject.
    void appendCopy(const PackedRows &other, int row, int subject)
    {
        bytes.append(other.bytesAt(2 * row), other.sizeAt(2 * row));
        ends.append(bytes.size());
        bytes.append(other.bytesAt(2 * row + 1), other.sizeAt(2 * row + 1));
        ends.append(bytes.size());
        testRows.append(other.testRows.at(row));
        subjects.append(subject);
        devices.append(other.devices.at(row));
        doctors.append(other.doctors.at(row));
    }

    QString text(int row, int code) const
    {
        const Subject *subject = subjects.at(row) >= 0 ? &subjectTexts.at(subjects.at(row)) : nullptr;
        switch (code) {
        case ColTestTime:
            return QString::fromUtf8(bytesAt(2 * row), sizeAt(2 * row));
        case ColTestNumber:
            return QString::fromUtf8(bytesAt(2 * row + 1), sizeAt(2 * row + 1));
        case ColSubjectNum:
            return subject ? subject->number : QString();
        case ColName:
            return subject ? subject->name : QString();
        case ColSex:
            return subject ? subject->sex : QString();
        case ColAge:
            return subject ? subject->birthday : QString();
        case ColDevice:
            return devices.at(row) >= 0 ? deviceTexts.at(devices.at(row)) : QString();
        case ColDoctor:
            return doctors.at(row) >= 0 ? doctorNames.at(doctors.at(row)) : QString();
        default:
            return QString();
        }
    }

    // The column's values and each row's place among them, where its rows
    // share stored values.
    bool valuePlaces(int code, QStringList &values, QVector<int> &placeOfRow) const
    {
        switch (code) {
        case ColSubjectNum:
        case ColName:
        case ColSex:
            for (const Subject &subject : subjectTexts)
                values << (code == ColSubjectNum ? subject.number
                           : code == ColName     ? subject.name
                                                 : subject.sex);
            placeOfRow = subjects;
            return true;
        case ColDevice:
            values = QStringList(deviceTexts.toList());
            placeOfRow = devices;
            return true;
        case ColDoctor:
            values = QStringList(doctorNames.toList());
            placeOfRow = doctors;
            return true;
        default:
            return false;
        }
    }

    // Whether the row's test number is these bytes.
    bool numberIs(int row, const char *data, int size) const
    {
        return sizeAt(2 * row + 1) == size &&
               (size == 0 || std::memcmp(bytesAt(2 * row + 1), data, size_t(size)) == 0);
    }
    bool sameNumber(int row, const PackedRows &other, int otherRow) const
    {
        return numberIs(row, other.bytesAt(2 * otherRow + 1), other.sizeAt(2 * otherRow + 1));
    }
    // Whether other holds the same tests in the same order.
    bool sameTests(const PackedRows &other) const
    {
        return testRows == other.testRows && ends == other.ends && bytes == other.bytes;
    }

    QVector<qint64> testRows; // the row of each row's test in its table
    QVector<int> subjects;    // by row: its place in subjectTexts, -1 for none
    QVector<int> devices;     // by row: its place in deviceTexts, -1 for none
    QVector<int> doctors;     // by row: its place in doctorNames, -1 for none
    QVector<Subject> subjectTexts;
    QVector<QString> deviceTexts;
    QVector<QString> doctorNames;

private:
    const char *bytesAt(int end) const { return bytes.constData() + (end > 0 ? ends.at(end - 1) : 0); }
    int sizeAt(int end) const { return ends.at(end) - (end > 0 ? ends.at(end - 1) : 0); }

    QByteArray bytes; // each row's test time and number, one after the other
    QVector<int> ends; // the end in bytes of each, two a row
};

class LaterTexts;

// The descriptions and diagnoses a statistic read, with the state of the
// file they were read in.
struct KeptTexts {
    QString stamp;
    QSharedPointer<const LaterTexts> texts;
};

// The description and diagnosis of the tests of a statistic, read from the
// test rows when a row is first shown (its block of rows), fitted (the rows
// the fit looks at, in one statement) or sorted and saved (all of them in
// one statement). Free texts of any length: the statistics index leaves them
// out, so it stays a few dozen bytes a test whatever the texts.
class LaterTexts {
public:
    LaterTexts(const QSharedPointer<const PackedRows> &rows, const SqlStatement &allTexts)
        : rows(rows), allTexts(allTexts), texts(2 * rows->size()), rowRead(rows->size(), false)
    {
    }

    QString text(int row, int code)
    {
        if (!rowRead.at(row) && !holding) {
            const int first = row - row % kBlock;
            QVector<int> block;
            for (int r = first; r < qMin(rows->size(), first + kBlock); ++r)
                block << r;
            QString failure;
            if (!readRows(block, failure)) {
                // Not again until the failure is told: a paint would
                // otherwise wait for the file once for every block it shows.
                holding = true;
                if (unread)
                    unread(failure);
            }
        }
        return texts.at(2 * row + (code == ColDiagnosis ? 1 : 0));
    }

    // The file as it was when the statistic was read; empty when it changed
    // while it was read.
    void setStamp(const QString &fileStamp) { stamp = fileStamp; }
    QString fileState() const { return stamp; }
    // Whether the texts are worth keeping for the next statistic: those of
    // every row (a sort or a save read them), or of more rows than are read
    // by their row numbers in one statement.
    bool manyRead() const { return rowsRead >= rowRead.size() || rowsRead > kIdsAtOnce; }

    // Takes the texts an earlier statistic read while the file has not
    // changed since: they are what a read would give. Those it took from a
    // wider statistic before it are taken too, and that one is kept for the
    // next statistic when it holds more than this one: a statistic of a few
    // rows between two of all time leaves the second nothing to read again.
    void take(const KeptTexts &earlier)
    {
        if (stamp.isEmpty() || earlier.stamp != stamp || !earlier.texts)
            return;
        const QSharedPointer<const LaterTexts> taken[] = {earlier.texts, earlier.texts->wider};
        for (const auto &old : taken)
            if (old)
                takeFrom(*old);
        // One kept that keeps no other, so what is kept stays two deep.
        for (const auto &old : taken)
            if (old && !old->wider && old->rowsRead > rowsRead &&
                (!wider || old->rowsRead > wider->rowsRead))
                wider = old;
    }

    bool keptWithWider() const { return bool(wider); }

    // The rows not read yet are read, in one statement however many they
    // are; many of the statistic's rows are read with all of them.
    bool readRows(const QVector<int> &asked, QString &failure)
    {
        QVector<int> wanted;
        for (int row : asked)
            if (!rowRead.at(row))
                wanted << row;
        if (wanted.isEmpty())
            return true;
        if (wanted.size() > kIdsAtOnce)
            return readAll(failure);
        // The row numbers go as one bound list, so the statement a failure
        // shows stays short however many rows it reads.
        QByteArray ids("[");
        for (int row : wanted)
            ids += QByteArray::number(rows->testRows.at(row)) + ',';
        ids[ids.size() - 1] = ']';
        return read(QStringLiteral("select rowid,TestNumber,DataDesc,Diagnosis from TTestDataInfo "
                                   "where rowid in (select value from json_each(?))"),
                    {QString::fromLatin1(ids)}, wanted, failure);
    }

    bool readAll(QString &failure)
    {
        QVector<int> wanted;
        for (int row = 0; row < rowRead.size(); ++row)
            if (!rowRead.at(row))
                wanted << row;
        return wanted.isEmpty() || read(allTexts.text, allTexts.values, wanted, failure);
    }

    void onUnread(const std::function<void(const QString &)> &handler) { unread = handler; }
    void readAgain() { holding = false; }

private:
    void takeFrom(const LaterTexts &old)
    {
        // The same tests again (the same statistic asked for again): what
        // was read is shared as it is, not copied row by row.
        if (rowsRead == 0 && old.rows->sameTests(*rows)) {
            texts = old.texts;
            rowRead = old.rowRead;
            rowsRead = old.rowsRead;
            return;
        }
        QMultiHash<qint64, int> rowOf;
        rowOf.reserve(rows->size());
        for (int row = 0; row < rows->size(); ++row)
            rowOf.insert(rows->testRows.at(row), row);
        for (int o = 0; o < old.rowRead.size(); ++o) {
            if (!old.rowRead.at(o))
                continue;
            for (auto it = rowOf.constFind(old.rows->testRows.at(o));
                 it != rowOf.cend() && it.key() == old.rows->testRows.at(o); ++it)
                if (!rowRead.at(it.value()) && rows->sameNumber(it.value(), *old.rows, o))
                    takeRow(it.value(), old, o);
        }
    }

    void takeRow(int row, const LaterTexts &old, int oldRow)
    {
        texts[2 * row] = old.texts.at(2 * oldRow);
        texts[2 * row + 1] = old.texts.at(2 * oldRow + 1);
        rowRead[row] = true;
        ++rowsRead;
    }

    // About two screens of rows: what a paint or a scroll step needs.
    static constexpr int kBlock = 64;
    // Rows read by their row numbers in one statement; more are read with
    // the statistic's own conditions, which reads each of its tests once.
    static constexpr int kIdsAtOnce = 4000;

    // Reads the texts of the wanted rows; a row whose test the statement
    // does not give (removed since) has none. Nothing is taken from a read
    // that fails: its rows stay unread.
    bool read(const QString &sql, const QVariantList &values, const QVector<int> &wanted,
              QString &failure)
    {
        // The wanted rows by their test rows, to find a row read in them.
        QVector<QPair<qint64, int>> byTest;
        byTest.reserve(wanted.size());
        for (int row : wanted)
            byTest.append({rows->testRows.at(row), row});
        std::sort(byTest.begin(), byTest.end());
        QVector<QString> got(2 * wanted.size());
        QVector<bool> found(wanted.size(), false);
        HeldDbError held;
        const bool ok = readEngineRows(
            mainConnectionName(), sql, values, 4, [&](const EngineField *f) {
                const qint64 id = QByteArray(f[0].data, f[0].size).toLongLong();
                auto at = std::lower_bound(byTest.cbegin(), byTest.cend(), qMakePair(id, -1));
                if (at == byTest.cend() || at->first != id)
                    return;
                const QString description = descriptions.text(f[2]);
                const QString diagnosis = diagnoses.text(f[3]);
                for (; at != byTest.cend() && at->first == id; ++at) {
                    const int i = int(at - byTest.cbegin());
                    // A test stored again under a removed test's row shows
                    // no texts rather than another's.
                    if (!rows->numberIs(at->second, f[1].data, f[1].size))
                        continue;
                    found[i] = true;
                    got[2 * i] = description;
                    got[2 * i + 1] = diagnosis;
                }
            });
        if (!ok) {
            failure = held.text;
            return false;
        }
        for (int i = 0; i < byTest.size(); ++i) {
            const int row = byTest.at(i).second;
            rowRead[row] = true;
            ++rowsRead;
            if (found.at(i)) {
                texts[2 * row] = got.at(2 * i);
                texts[2 * row + 1] = got.at(2 * i + 1);
            }
        }
        return true;
    }

    const QSharedPointer<const PackedRows> rows; // the tests and their numbers
    const SqlStatement allTexts; // the texts of every test of the statistic
    QVector<QString> texts;      // description and diagnosis of each row
    QVector<bool> rowRead;
    bool holding = false;
    int rowsRead = 0;
    QString stamp;
    std::function<void(const QString &)> unread;
    QSharedPointer<const LaterTexts> wider; // see take
    SharedTexts descriptions;
    SharedTexts diagnoses;
};

namespace {

const char kTestsSelect[] =
    "select tData.TestDateTime,tData.TestNumber,tData.SubjectId,tData.TestDevSN,tData.TestDoctor,"
    "tData.rowid from TTestDataInfo as tData%1";
// The descriptions and diagnoses of the tests of a statistic, by their rows.
const char kTextsSelect[] =
    "select tData.rowid,tData.TestNumber,tData.DataDesc,tData.Diagnosis from TTestDataInfo as tData%1";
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
    StatisticsRead(const StatisticsFilter &filter, bool indexesMade, StatisticsRows &rows,
                   const QSharedPointer<const KeptTexts> &earlier)
        : filter(filter), indexesMade(indexesMade), rows(rows), earlier(earlier)
    {
    }

    bool run()
    {
        rows.clear();
        const QString before = fileStamp();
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
                SqlStatement texts;
                texts.text = QString::fromLatin1(kTextsSelect)
                                 .arg(indexedBy(true, statisticsTestIndexName()));
                appendTestConditions(filter, texts);
                const QString after = fileStamp();
                rows = StatisticsRows(packed);
                rows.readTextsLater(texts, after == before ? after : QString(), earlier.data());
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
                packed->doctorNames.append(fieldString(f[1]));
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
            packed->append(f[0], f[1], QByteArray(f[5].data, f[5].size).toLongLong());
            const int row = packed->size() - 1;
            if (f[3].data) {
                const int known = deviceKeys.count();
                packed->devices[row] = deviceKeys.add(f[3]);
                if (deviceKeys.count() > known)
                    packed->deviceTexts.append(fieldString(f[3]));
            }
            if (f[4].data)
                packed->doctors[row] = logins.number(f[4]);
        });
    }

    // Keeps a subject read for the id it was read for.
    void take(const EngineField *f)
    {
        const int wanted = subjectIds.number(f[0]);
        if (wanted < 0)
            return;
        QVector<PackedRows::Subject> &subjects = packed->subjectTexts;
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

    // Each row gets its subject; a subject stored twice under one id gives
    // the test a row for each, as the join of the tables does.
    void fillSubjects()
    {
        const QVector<PackedRows::Subject> &subjects = packed->subjectTexts;
        const bool twice = std::any_of(subjects.cbegin(), subjects.cend(),
                                       [](const PackedRows::Subject &s) { return s.next >= 0; });
        if (!twice) {
            for (int r = 0; r < packed->size(); ++r)
                packed->subjects[r] = firstSubject.value(subjectOfRow.at(r), -1);
            return;
        }
        auto joined = QSharedPointer<PackedRows>::create();
        joined->subjectTexts = subjects;
        joined->deviceTexts = packed->deviceTexts;
        joined->doctorNames = packed->doctorNames;
        for (int r = 0; r < packed->size(); ++r) {
            int stored = firstSubject.value(subjectOfRow.at(r), -1);
            if (stored < 0)
                joined->appendCopy(*packed, r, -1);
            for (; stored >= 0; stored = subjects.at(stored).next)
                joined->appendCopy(*packed, r, stored);
        }
        packed = joined;
    }

    const StatisticsFilter &filter;
    const bool indexesMade;
    StatisticsRows &rows;
    const QSharedPointer<const KeptTexts> earlier;
    bool plain = true;
    QSharedPointer<PackedRows> packed = QSharedPointer<PackedRows>::create();
    ByteTable logins; // numbered as packed's doctor names
    ByteTable subjectIds;
    QVector<int> subjectOfRow;  // by row: the number of its subject id
    QVector<int> firstSubject;  // by the number of the id: the first subject read, -1 for none
    QVector<int> lastSubject;
    ByteTable deviceKeys;       // numbered as packed's device texts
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

bool readStatisticsRows(const StatisticsFilter &filter, bool indexesMade, StatisticsRows &rows,
                        const QSharedPointer<const KeptTexts> &earlier)
{
    return StatisticsRead(filter, indexesMade, rows, earlier).run();
}

StatisticsCells::StatisticsCells(const QHash<QString, QString> &deviceAliases, const QDate &today)
    : aliases(deviceAliases),
      today(today),
      male(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "男"))),
      female(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "女"))),
      ageUnits(AgeUnits::translated())
{
    // From three years on an age is its years alone: one text for all the
    // rows of an age, not one made for each row.
    for (int years = 0; years <= kYearTexts; ++years)
        yearTexts << ageSpanText(AgeSpan{true, years, 0, 0}, ageUnits);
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
        const AgeSpan age = ageSpan(dateFromKey(value), tested.isValid() ? tested : today);
        if (age.valid && age.years >= 3 && age.years <= kYearTexts)
            return yearTexts.at(age.years);
        return ageSpanText(age, ageUnits);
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

StatisticsRows::StatisticsRows(const QSharedPointer<const PackedRows> &packed) : packed(packed)
{
}

int StatisticsRows::size() const
{
    return packed ? packed->size() : texts.size() / StatisticsColumnCount;
}

QString StatisticsRows::text(int row, int code) const
{
    if (later && (code == ColDescription || code == ColDiagnosis))
        return later->text(row, code);
    if (packed)
        return packed->text(row, code);
    return texts.at(row * StatisticsColumnCount + code);
}

void StatisticsRows::readTextsLater(const SqlStatement &allTexts, const QString &fileStamp,
                                    const KeptTexts *earlier)
{
    if (!packed)
        return;
    later = QSharedPointer<LaterTexts>::create(packed, allTexts);
    later->setStamp(fileStamp);
    if (earlier)
        later->take(*earlier);
}

QSharedPointer<const KeptTexts> StatisticsRows::keptTexts() const
{
    if (!later || later->fileState().isEmpty() || (!later->manyRead() && !later->keptWithWider()))
        return {};
    auto kept = QSharedPointer<KeptTexts>::create();
    kept->stamp = later->fileState();
    kept->texts = later;
    return kept;
}

bool StatisticsRows::readTexts(const QVector<int> &rows, QString &failure) const
{
    return !later || later->readRows(rows, failure);
}

bool StatisticsRows::readAllTexts(QString &failure) const
{
    return !later || later->readAll(failure);
}

void StatisticsRows::onTextsUnread(const std::function<void(const QString &)> &handler) const
{
    if (later)
        later->onUnread(handler);
}

void StatisticsRows::readTextsAgain() const
{
    if (later)
        later->readAgain();
}

void StatisticsRows::clear()
{
    texts = QVector<QString>();
    packed.reset();
    later.reset();
}

bool StatisticsRows::valuePlaces(int code, QStringList &values, QVector<int> &placeOfRow) const
{
    return packed && packed->valuePlaces(code, values, placeOfRow);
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
