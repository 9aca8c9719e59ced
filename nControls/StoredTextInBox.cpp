#include "nControls/StoredTextInBox.h"

#include "nControls/BoundedTextEdit.h"
#include "nControls/NTimedDialog.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

StoredTextInBox::StoredTextInBox(BoundedTextEdit *box) : m_box(box) {}

void StoredTextInBox::show(const QString &stored)
{
    m_stored = stored;
    if (!m_box)
        return;
    const int characters = m_box->characterLimit();
    const int lines = m_box->lineLimit();
    const QString kept =
        characters < 0 ? stored : BoundedTextEdit::limitedPlainText(stored, characters, lines);
    {
        const QSignalBlocker quiet(m_box);
        m_box->setPlainText(kept);
    }
    // Compared with the box's own text: the box changes some characters as
    // it takes them (a no-break space reads back as a space).
    m_shown = m_box->toPlainText();
    if (kept == stored)
        return;
    // After the caller has finished setting up: a page that only shows the
    // text disables the box right after filling it. The notice runs an event
    // loop of its own.
    QTimer::singleShot(0, m_box, [box = QPointer<BoundedTextEdit>(m_box), characters, lines] {
        if (!box || !box->isEnabled() || box->isReadOnly())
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
    if (!m_box)
        return m_stored;
    const QString held = m_box->toPlainText();
    return held == m_shown ? m_stored : held;
}
