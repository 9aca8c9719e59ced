#pragma once

#include "common/SubjectInfo.h"

#include <QCoreApplication>
#include <QFont>
#include <QString>

// The subject block of the record page, for a label of the given font and
// width. The fields but the remark stand in one paragraph, each field whole
// on one line, its value cut (ending in "…") only where a line of its own
// cannot hold it; the remark stands
// below them in RemarkLines lines from its start, a cut one followed by a
// link to the whole. The block always takes the remark's lines, so the test
// list below it stands where it stands with a short remark. Whatever their
// lengths, values cost only what their lines show.
class RecordDetailText {
    Q_DECLARE_TR_FUNCTIONS(NSubjectRecord)

public:
    static constexpr int RemarkLines = 2;
    // The link's target in the block.
    static QString wholeRemarkLink() { return QStringLiteral("remark"); }

    RecordDetailText(const SubjectInfo &subject, const QFont &font, int width);

    QString html() const { return m_html; }
    bool isRemarkCut() const { return m_remarkCut; }

    // A value as one line in the room: its start, ending in "…" when cut;
    // line breaks in it show as spaces.
    static QString inOneLine(const QString &value, const QFont &font, qreal room);

    // The whole remark for a viewer that lays out only what it shows: a
    // paragraph longer than ViewBlockChars goes on in the next one, broken
    // where a line may break, so no paragraph costs more than it shows; the
    // first ViewBlocks paragraphs show, and a last one of "…" when more are
    // left (an imported remark of a million line breaks).
    static constexpr int ViewBlockChars = 2000;
    static constexpr int ViewBlocks = 1000;
    static QString inViewBlocks(const QString &remark);

private:
    QString fieldsParagraph(const SubjectInfo &subject) const;
    QString remarkParagraph(const QString &remark);

    QFont m_font;
    int m_width = 0;
    QString m_html;
    bool m_remarkCut = false;
};
