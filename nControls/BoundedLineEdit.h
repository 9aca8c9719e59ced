#pragma once

#include <QLineEdit>

// A one-line box whose every road in (typing, an input method, Ctrl+V and
// Shift+Insert, the context menu's paste, a middle click with the X11
// selection, a drop) keeps at most a number of characters (UTF-16 units) and
// no line break: what a road brings beyond the room left, or past its first
// line, is cut and the operator is told so, as the multi-line boxes tell.
class BoundedLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit BoundedLineEdit(QWidget *parent = nullptr);

    void setCharacterLimit(int characters);
    int characterLimit() const { return m_characters; }

    // The start of a text's first line that holds more than blanks, as far
    // as one line of the box holds it.
    static QString limitedLine(const QString &text, int characters);

signals:
    // A bound changed an inserted text.
    void insertedTextCut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // What of an insertion at the cursor (replacing the selection) the
    // limit leaves room for.
    QString roomFor(const QString &text) const;
    void insertBounded(const QString &text);
    void pasteBounded();
    void tellCut();

    int m_characters = -1;
    bool m_noticeDue = false;
};
