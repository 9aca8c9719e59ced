#pragma once

#include "common/SubjectInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What a subject list searches for: one of the four fields of the search
// combo and the keyword exactly as typed. The keyword is always a bound value
// and a substring: "%", "_" and "\" in it match themselves.
struct SubjectSearch {
    enum Field { Number = 0, Name = 1, Identity = 2, Phone = 3 };

    int field = Number;
    QString keyword;
    QString language; // decides the name order a name search matches

    // The search a page's field combo and search text ask for.
    static SubjectSearch typed(int field, const QString &keyword, const QString &language);

    // True when the keyword narrows the list; a name search in a language
    // that orders no names narrows nothing.
    bool isActive() const;
    // The where-clause over the subject table aliased as given, with one "?"
    // for likeValue(); empty when not active.
    QString condition(const QString &alias) const;
    QString likeValue() const;
};

// One page of a subject list and the size of the whole list.
struct SubjectPage {
    int total = 0;
    QList<SubjectInfo> rows;
};

// The subject list's statements, free of widgets, shared by the subject
// page and the chooser. Lists run newest test first, subjects never tested
// last, 50 to a page. Every call runs on the connection's own thread; a
// failure has been reported by the SQL helpers and returns false.
class SubjectListQuery {
public:
    static constexpr int kPageSize = 50;

    explicit SubjectListQuery(const QString &connection);

    // Number of subjects the search finds (all subjects when not active).
    bool count(const SubjectSearch &search, int &total) const;
    // Page pageIndex (from 0) of the search. knownTotal, when not negative, is
    // the search's count, which lets the query pick its cheaper road.
    bool page(const SubjectSearch &search, int pageIndex, QList<SubjectInfo> &rows,
              int knownTotal = -1) const;
    // Count and page together, the way a keystroke needs them: at most one
    // full pass over the search index.
    bool search(const SubjectSearch &search, int pageIndex, SubjectPage &result) const;
    // Page pageIndex (from 0) of the search with the subjects registered last
    // first: the order of the chooser, where the subject just registered at
    // the desk is picked.
    bool pageNewestFirst(const SubjectSearch &search, int pageIndex,
                         QList<SubjectInfo> &rows) const;
    // The subject with its test count and last test time; false when the query
    // failed or there is no such subject (info is then the default record;
    // readFailed tells which).
    bool subject(const QString &subjectId, SubjectInfo &info, bool *readFailed = nullptr) const;
    // Deletes a subject with its summary row and all its tests in one
    // transaction.
    bool deleteSubject(const QString &subjectId) const;

    // At least 1.
    static int pageCount(int total);
    // A LIKE pattern (escape character "\") that matches keyword as a substring.
    static QString likePattern(const QString &keyword);

private:
    bool pageInListOrder(const SubjectSearch &search, int offset, int matches,
                         QList<SubjectInfo> &rows) const;
    bool pageOfMatches(const SubjectSearch &search, int offset, int matches,
                       QList<SubjectInfo> &rows) const;
    bool matchingIds(const SubjectSearch &search, int limit, QStringList &ids) const;
    bool pageOfIds(const QStringList &ids, int offset, QList<SubjectInfo> &rows) const;
    bool readRows(const QString &sql, const QVariantList &values, QList<SubjectInfo> &rows) const;

    QString connection;
};
