#include "nControls/StoredTextInBox.h"

#include "nControls/BoundedLineEdit.h"
#include "nControls/BoundedTextEdit.h"
#include "nControls/NTimedDialog.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

StoredTextInBox::StoredTextInBox(BoundedTextEdit *box) : m_box(box) {}

StoredTextInBox::StoredTextInBox(BoundedLineEdit *line) : m_line(line) {}

QString StoredTextInBox::held() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void StoredTextInBox::setHeld(const QString &text)
{
    if (m_line) {
        const QSignalBlocker quiet(m_line);
        m_line->setText(text);
        return;
    }
    const QSignalBlocker quiet(m_box);
    m_box->setPlainText(text);
}

void StoredTextInBox::show(const QString &stored)
{
    m_stored = stored;
    QWidget *box = m_line ? static_cast<QWidget *>(m_line) : m_box;
    if (!box)
        return;
    const int characters = m_line ? m_line->characterLimit() : m_box->characterLimit();
    const int lines = m_line ? 1 : m_box->lineLimit();
    const QString kept =
        characters < 0 ? stored : BoundedTextEdit::limitedPlainText(stored, characters, lines);
    setHeld(kept);
    // Compared with the box's own text: the box changes some characters as
    // it takes them (a no-break space reads back as a space).
    m_shown = held();
    if (kept == stored)
        return;
    // After the caller has finished setting up: a page that only shows the
    // text disables the box right after filling it. The notice runs an event
    // loop of its own.
    QTimer::singleShot(0, box, [box = QPointer<QWidget>(box), characters, lines] {
        if (!box || !box->isEnabled())
            return;
        if (auto *edit = qobject_cast<BoundedTextEdit *>(box.data()); edit && edit->isReadOnly())
            return;
        if (auto *line = qobject_cast<BoundedLineEdit *>(box.data()); line && line->isReadOnly())
            return;
        const QString notice = tr("此处最多显示%1个字、%2行，只显示了开头部分。"
                                  "不改动此处，保存时原文完整保留；改动后只保存此处显示的文字。")
                                   .arg(characters)
                                   .arg(lines);
        NTimedDialog(notice, NTimedDialog::secondsToRead(notice), nullptr);
    });
}

QString StoredTextInBox::text() const
{
    if (!m_box && !m_line)
        return m_stored;
    const QString text = held();
    return text == m_shown ? m_stored : text;
}
