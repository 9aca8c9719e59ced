#pragma once

#include <QTextEdit>

#include <functional>

// A rich-text box whose every road in (Ctrl+V and Shift+Insert, the context
// menu's paste, a middle click with the X11 selection, a drop) passes one
// bound before Qt lays the text out: Qt inserts and lays out a rich text at
// once, and a few kilobytes of nested tables cost minutes before any signal
// tells of them.
class BoundedTextEdit : public QTextEdit {
    Q_OBJECT

public:
    using HtmlBound = std::function<QString(const QString &html)>;

    explicit BoundedTextEdit(QWidget *parent = nullptr);

    // What an inserted rich text becomes before it is laid out. Without a
    // bound an inserted rich text goes in as its plain text.
    void setHtmlBound(HtmlBound bound);

signals:
    // The bound changed an inserted rich text.
    void insertedTextCut();

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    HtmlBound m_bound;
};
