#include "subjects/SubjectListQuery.h"

#include "storage/SqlHelpers.h"

#include <algorithm>

namespace {

constexpr int kColumnCount = 13;
// A search that finds at most this many subjects is paged from the ids its
// first pass returned; a larger one is counted and read in list order.
constexpr int kProbeLimit = 2000;
// A page of a known search with at most this many matches is sorted from
// their ids rather than inside one statement.
constexpr int kIdLimit = 10000;
// SQLite refuses longer LIKE patterns (SQLITE_MAX_LIKE_PATTERN_LENGTH).
constexpr int kMaxPatternBytes = 50000;

const char kColumns[] =
    "select sData.SubjectId,sData.SubjectNum,sData.LastName,sData.Name,sData.Sex,"
    "sData.Birthday,sData.Phone,sData.Addr,sData.Identity,sData.Allergy,sData.Remark,"
    "stData.TestCount,stData.LastTestDT ";
// Among subjects with the same last test (none at all, above all) the one
// added or changed last comes first.
const char kListOrder[] =
    " order by stData.LastTestDT desc,stData.ModiftDT desc,stData.SubjectId desc";
const char kJoinSubject[] =
    " as stData cross join TSubjectInfo as sData on sData.SubjectId=stData.SubjectId";

QString columnsSql()
{
    return QString::fromLatin1(kColumns);
}

QString placeholders(int count)
{
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        text += i ? QLatin1String(",?") : QLatin1String("?");
    return text;
}

} // namespace

bool SubjectSearch::isActive() const
{
    if (keyword.isEmpty())
        return false;
    return field != Name || language == QLatin1String("zh") || language == QLatin1String("en");
}

QString SubjectSearch::condition(const QString &alias) const
{
    if (!isActive())
        return QString();
    const QString a = alias + QLatin1Char('.');
    QString subject;
    switch (field) {
    case Name:
        subject = language == QLatin1String("en") ? a + QLatin1String("Name || ") + a +
                                                         QLatin1String("LastName")
                                                   : a + QLatin1String("LastName || ") + a +
                                                         QLatin1String("Name");
        break;
    case Identity:
        subject = a + QLatin1String("Identity");
        break;
    case Phone:
        subject = a + QLatin1String("Phone");
        break;
    default:
        subject = a + QLatin1String("SubjectNum");
        break;
    }
    return subject + QLatin1String(" like ? escape '\\'");
}

SubjectSearch SubjectSearch::typed(int field, const QString &keyword, const QString &language)
{
    SubjectSearch search;
    search.field = field;
    search.keyword = keyword;
    search.language = language;
    return search;
}

QString SubjectSearch::likeValue() const
{
    return SubjectListQuery::likePattern(keyword);
}

SubjectListQuery::SubjectListQuery(const QString &connectionName) : connection(connectionName)
{
}

int SubjectListQuery::pageCount(int total)
{
    return total > kPageSize ? (total + kPageSize - 1) / kPageSize : 1;
}

QString SubjectListQuery::likePattern(const QString &keyword)
{
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

// A keyword whose pattern SQLite would refuse is longer than any field the
// station writes: it finds nothing, without a statement that can only fail.
static bool patternTooLong(const SubjectSearch &search)
{
    return search.likeValue().toUtf8().size() > kMaxPatternBytes;
}

bool SubjectListQuery::count(const SubjectSearch &search, int &total) const
{
    if (search.isActive() && patternTooLong(search)) {
        total = 0;
        return true;
    }
    QString value;
    const QString where = search.condition(QStringLiteral("TSubjectInfo"));
    const QString sql = QStringLiteral("select count(*) from TSubjectInfo") +
                        (where.isEmpty() ? QString() : QLatin1String(" where ") + where);
    const QVariantList values =
        where.isEmpty() ? QVariantList() : QVariantList{search.likeValue()};
    if (!selectValue(connection, sql, values, value))
        return false;
    total = value.toInt();
    return true;
}

bool SubjectListQuery::page(const SubjectSearch &search, int pageIndex, QList<SubjectInfo> &rows,
                            int knownTotal) const
{
    const int offset = qMax(0, pageIndex) * kPageSize;
    int matches = knownTotal;
    if (matches < 0 && !count(search, matches))
        return false;
    if (offset >= matches) {
        rows.clear();
        return true;
    }
    if (!search.isActive())
        return pageInListOrder(search, offset, matches, rows);
    int all = 0;
    if (!count(SubjectSearch(), all))
        return false;
    // Reading in list order visits about (rows skipped + 50) * all / matches
    // subjects, each a few page reads; collecting the matches passes the
    // narrow search index once and then reads each match's summary. The
    // weights are measured on 100,000 subjects (see the subject benchmark).
    const int skipped = qMin(offset, matches - offset - kPageSize);
    const double inOrder = 55.0 * (qMax(0, skipped) + kPageSize) * all / matches;
    const double ofMatches = double(all) + 33.0 * matches;
    return inOrder < ofMatches ? pageInListOrder(search, offset, matches, rows)
                               : pageOfMatches(search, offset, matches, rows);
}

bool SubjectListQuery::search(const SubjectSearch &search, int pageIndex,
                              SubjectPage &result) const
{
    result = SubjectPage();
    if (!search.isActive()) {
        return count(search, result.total) &&
               page(search, pageIndex, result.rows, result.total);
    }
    if (patternTooLong(search))
        return true;
    // One pass over the search index: a search with few matches gets its ids
    // (and so its count) at once; one with many stops early and is counted.
    QStringList ids;
    if (!matchingIds(search, kProbeLimit + 1, ids))
        return false;
    if (ids.size() <= kProbeLimit) {
        result.total = ids.size();
        return pageOfIds(ids, qMax(0, pageIndex) * kPageSize, result.rows);
    }
    return count(search, result.total) && page(search, pageIndex, result.rows, result.total);
}

bool SubjectListQuery::pageNewestFirst(const SubjectSearch &search, int pageIndex,
                                       QList<SubjectInfo> &rows) const
{
    rows.clear();
    if (search.isActive() && patternTooLong(search))
        return true;
    QString sql = columnsSql() +
                  QStringLiteral("from TSubjectInfo as sData left join TSubjectTestInfo as stData "
                                 "on stData.SubjectId=sData.SubjectId");
    QVariantList values;
    if (search.isActive()) {
        sql += QStringLiteral(" where ") + search.condition(QStringLiteral("sData"));
        values << search.likeValue();
    }
    // Subjects imported together share their creation time: the id keeps
    // their pages apart.
    sql += QStringLiteral(" order by sData.CreateDT desc,sData.SubjectId desc limit ? offset ?");
    values << kPageSize << qMax(0, pageIndex) * kPageSize;
    return readRows(sql, values, rows);
}

bool SubjectListQuery::subject(const QString &subjectId, SubjectInfo &info, bool *readFailed) const
{
    info = SubjectInfo();
    QList<SubjectInfo> rows;
    const QString sql = columnsSql() +
                        QStringLiteral("from TSubjectInfo as sData left join TSubjectTestInfo as "
                                       "stData on stData.SubjectId=sData.SubjectId where "
                                       "sData.SubjectId=?");
    const bool read = readRows(sql, {subjectId}, rows);
    if (readFailed)
        *readFailed = !read;
    if (!read || rows.isEmpty())
        return false;
    info = rows.first();
    return true;
}

bool SubjectListQuery::deleteSubject(const QString &subjectId) const
{
    const QList<SqlStatement> batch{
        {QStringLiteral("delete from TSubjectInfo where SubjectId=?;"), {subjectId}},
        {QStringLiteral("delete from TSubjectTestInfo where SubjectId=?;"), {subjectId}},
        {QStringLiteral("delete from TTestDataInfo where SubjectId=?;"), {subjectId}},
    };
    return execSqlBatch(connection, batch);
}

// Without a search only the narrow order index is walked past the offset;
// the 50 subject rows are read afterwards. With a search each visited
// subject is tested, so the walk stops after the page's last match. Pages in
// the second half are read from the end of the list, backwards.
bool SubjectListQuery::pageInListOrder(const SubjectSearch &search, int offset, int matches,
                                       QList<SubjectInfo> &rows) const
{
    const int limit = qMin(kPageSize, matches - offset);
    const bool backwards = offset > matches - offset - limit;
    const int skip = backwards ? matches - offset - limit : offset;
    const QString walk = backwards ? QStringLiteral(" asc") : QStringLiteral(" desc");
    const QString order = QStringLiteral(" order by stData.LastTestDT") + walk +
                          QStringLiteral(",stData.ModiftDT") + walk +
                          QStringLiteral(",stData.SubjectId") + walk;
    QString sql;
    QVariantList values;
    if (!search.isActive()) {
        sql = columnsSql() +
              QStringLiteral("from (select SubjectId,TestCount,LastTestDT,ModiftDT from "
                             "TSubjectTestInfo as stData") +
              order + QStringLiteral(" limit ? offset ?)") + QLatin1String(kJoinSubject) + order;
        values = {limit, skip};
    } else {
        sql = columnsSql() + QStringLiteral("from TSubjectTestInfo") +
              QLatin1String(kJoinSubject) + QStringLiteral(" where ") +
              search.condition(QStringLiteral("sData")) + order +
              QStringLiteral(" limit ? offset ?");
        values = {search.likeValue(), limit, skip};
    }
    if (!readRows(sql, values, rows))
        return false;
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return true;
}

// Few enough matches are collected by id from the search index alone;
// more are sorted inside one statement.
bool SubjectListQuery::pageOfMatches(const SubjectSearch &search, int offset, int matches,
                                     QList<SubjectInfo> &rows) const
{
    if (matches <= kIdLimit) {
        QStringList ids;
        return matchingIds(search, matches + 1, ids) && pageOfIds(ids, offset, rows);
    }
    const QString sql =
        columnsSql() +
        QStringLiteral("from (select st.SubjectId,st.TestCount,st.LastTestDT,st.ModiftDT from "
                       "TSubjectInfo as m cross join TSubjectTestInfo as st on "
                       "st.SubjectId=m.SubjectId where ") +
        search.condition(QStringLiteral("m")) +
        QStringLiteral(" order by st.LastTestDT desc,st.ModiftDT desc,st.SubjectId desc limit ? "
                       "offset ?)") +
        QLatin1String(kJoinSubject) + QLatin1String(kListOrder);
    return readRows(sql, {search.likeValue(), kPageSize, offset}, rows);
}

bool SubjectListQuery::matchingIds(const SubjectSearch &search, int limit, QStringList &ids) const
{
    ids.clear();
    const QString sql = QStringLiteral("select m.SubjectId from TSubjectInfo as m where ") +
                        search.condition(QStringLiteral("m")) + QStringLiteral(" limit ?");
    // No row is no failure: the helper then reports false with an empty list.
    if (!selectColumn(connection, sql, {search.likeValue(), limit}, ids) && !ids.isEmpty()) {
        ids.clear();
        return false;
    }
    return true;
}

bool SubjectListQuery::pageOfIds(const QStringList &ids, int offset,
                                 QList<SubjectInfo> &rows) const
{
    rows.clear();
    if (ids.isEmpty() || offset >= ids.size())
        return true;
    QVariantList values;
    values.reserve(ids.size() + 2);
    for (const QString &id : ids)
        values << id;
    values << kPageSize << offset;
    const QString sql =
        columnsSql() +
        QStringLiteral("from (select SubjectId,TestCount,LastTestDT,ModiftDT from "
                       "TSubjectTestInfo where SubjectId in (%1) order by LastTestDT desc,"
                       "ModiftDT desc,SubjectId desc limit ? offset ?)")
            .arg(placeholders(ids.size())) +
        QLatin1String(kJoinSubject) + QLatin1String(kListOrder);
    return readRows(sql, values, rows);
}

bool SubjectListQuery::readRows(const QString &sql, const QVariantList &values,
                                QList<SubjectInfo> &rows) const
{
    QList<QStringList> table;
    if (!selectRows(connection, sql, values, kColumnCount, table))
        return false;
    rows.clear();
    rows.reserve(table.size());
    for (const QStringList &row : table)
        rows << SubjectInfo::fromRow(row);
    return true;
}
