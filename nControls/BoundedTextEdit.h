#pragma once

#include <QTextEdit>

#include <functional>

// A rich-text box whose every road in (Ctrl+V and Shift+Insert, the context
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

signals:
    // A bound changed an inserted text.
    void insertedTextCut();

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    void insertPlainText(const QMimeData *source);

    HtmlBound m_bound;
    TextBound m_textBound;
};
