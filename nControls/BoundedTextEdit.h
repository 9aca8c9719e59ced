#pragma once

#include <QTextEdit>

#include <functional>

// A text box whose every road in (Ctrl+V and Shift+Insert, the context
// menu's paste, a middle click with the X11 selection, a drop) passes one
// bound before Qt lays the text out: Qt inserts and lays out a text at once,
// and a few kilobytes of nested tables or megabytes of plain text cost
// minutes before any signal tells of them.
class BoundedTextEdit : public QTextEdit {
    Q_OBJECT

public:
    using HtmlBound = std::function<QString(const QString &html)>;
    using TextBound = std::function<QString(const QString &text)>;

    explicit BoundedTextEdit(QWidget *parent = nullptr);

    // What an inserted rich text becomes before it is laid out. Without a
    // bound an inserted rich text goes in as its plain text.
    void setHtmlBound(HtmlBound bound);
    // What an inserted plain text becomes (a paste without a rich form, or
    // into a box that takes no rich text). Without a bound it goes in as it is.
    void setTextBound(TextBound bound);

    // A plain text box that holds at most this many characters (UTF-16
    // units) and lines, whatever road a text takes in: pasted, dropped,
    // typed or given by setLimitedPlainText. What a road brings beyond the
    // room left is cut and the operator is told so.
    void setPlainLimit(int characters, int lines);
    int characterLimit() const { return m_characters; }
    int lineLimit() const { return m_lines; }
    // Shows the text as far as the limit holds it; whether it was cut (and
    // the operator told, unless the box only shows it).
    bool setLimitedPlainText(const QString &text);

    // The start of text that fits characters and lines: lines end wherever
    // Qt's box starts a new one (LineBreaks), a character outside the BMP is
    // kept whole or left out, and stacked marks are bounded as everywhere.
    static QString limitedPlainText(const QString &text, int characters, int lines);
    // What the operator is told when a box of the bound cut a text.
    static QString cutNotice(int characters, int lines);

signals:
    // A bound changed an inserted text.
    void insertedTextCut();

protected:
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void insertBoundedPlainText(const QMimeData *source);
    // What of an insertion at the cursor (replacing the selection) the
    // limit leaves room for.
    QString roomFor(const QString &text) const;
    void tellCut();

    HtmlBound m_bound;
    TextBound m_textBound;
    int m_characters = -1;
    int m_lines = -1;
    bool m_noticeDue = false;
};
