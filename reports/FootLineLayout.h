#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainterPath;

// Places the items of one line of a report's foot (test date, print date,
// test number, test device, the doctor and the signature line) so that each
// text is drawn whole and none runs into another. Items that fit their
// columns stay there; a line whose texts are wider than their columns gets
// columns sized from the texts, then a smaller font, and only then more
// rows. An item wider than a row by itself is drawn smaller, on as many
// lines as it needs, up to a few rows; only a text beyond those is cut.
class FootLineLayout {
public:
    struct Item {
        QString text;
        int column = 0;
        // Room kept after the text on its row: the doctor's signature picture.
        double trailing = 0;
    };
    struct Placed {
        QRectF rect; // the text and its trailing room, its rows high
        double textWidth = 0;
        QFont font;
        QStringList lines; // more than one only for an item wider than a row
        bool cut = false;  // far beyond any value the station makes
    };

    // A row runs from left to left + width, split into equal columns; its
    // texts end by right, the end of the foot's rule (below 0: the row's end).
    FootLineLayout(const QFont &font, double left, double width, int columns, double rowHeight,
                   double right = -1);

    // Places the items of one line (in column order) from top down, each at
    // its item's index; returns the rows they take, at least one. Where more
    // rows than maxRows would be needed (a font as large as a page line
    // holds few characters), every item stays in its column on one row,
    // shown as far as the column holds it.
    int place(const QVector<Item> &items, double top, QVector<Placed> *placed,
              int maxRows = 1000) const;

    // The text of a placed item as outlines.
    static void addToPath(QPainterPath &path, const Placed &placed, double rowHeight);

    // The room kept between two texts of a row.
    static double gap(const QFont &font);
    // A line of texts is drawn down to this fraction of the font's size
    // before it takes a second row.
    static constexpr double SmallestScale = 0.7;
    // The rows an item wider than a row may take, its lines at the
    // smallest scale.
    static constexpr int LoneItemRows = 3;

private:
    struct Fitted; // an item as measured for one line
    // Lefts of items [from, to) side by side in one row at the font: at
    // their columns when each text fits before the next column begins, else
    // as near them as the texts allow; empty when they cannot stand side
    // by side at all.
    QVector<double> rowLefts(const QVector<Fitted> &items, int from, int to,
                             const QFont &font) const;
    void placeRow(const QVector<Fitted> &items, int from, int to, const QFont &font,
                  const QVector<double> &lefts, double top, QVector<Placed> *placed) const;
    // An item wider than a row, on rows of its own at the top: on one line
    // as large as that holds it, else on lines at the smallest scale;
    // rows gets how many it takes. Cut when those rows cannot hold it.
    Placed onRowsOfItsOwn(const Fitted &item, double top, int *rows) const;
    // What a column shows of a text that rows of its own cannot hold.
    Placed inColumn(const Fitted &item) const;
    // The room texts take in a row, and in a column of it.
    double band() const { return m_right - m_left; }
    double columnRoom(int column) const;

    QFont m_font;
    double m_left;
    double m_column;
    double m_rowHeight;
    double m_right;
};
