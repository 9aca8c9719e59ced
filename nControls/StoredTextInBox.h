#pragma once

#include <QCoreApplication>
#include <QString>

class BoundedLineEdit;
class BoundedTextEdit;

// A stored text given to a bounded box for editing. The box shows it as far
// as its bound holds it; while the box still holds what it was shown, the
// text to save is the stored one, whole, so opening and saving never cuts
// it. Once the operator changes the box, what the box holds is saved.
class StoredTextInBox {
    Q_DECLARE_TR_FUNCTIONS(StoredTextInBox)

public:
    StoredTextInBox() = default;
    explicit StoredTextInBox(BoundedTextEdit *box);
    // A one-line box: the stored text shows as far as its first line and
    // the box's characters hold it.
    explicit StoredTextInBox(BoundedLineEdit *line);

    // Showing is no edit: the box emits no textChanged. An operator who may
    // edit the box is told when it shows only the start of the text.
    void show(const QString &stored);
    QString text() const;

private:
    // What the box holds now, and the notice for a text shown in part.
    QString held() const;
    void setHeld(const QString &text);

    BoundedTextEdit *m_box = nullptr;
    BoundedLineEdit *m_line = nullptr;
    QString m_stored;
    QString m_shown; // the box's text right after show()
};
