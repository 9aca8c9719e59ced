#include "nControls/BoundedLineEdit.h"

#include "common/LineBreaks.h"
#include "nControls/BoundedTextEdit.h"
#include "nControls/NTimedDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

BoundedLineEdit::BoundedLineEdit(QWidget *parent) : QLineEdit(parent) {}

void BoundedLineEdit::setCharacterLimit(int characters)
{
    m_characters = qMax(0, characters);
    // Qt's own bound too, for what the program itself sets.
    setMaxLength(qMax(1, m_characters));
}

QString BoundedLineEdit::limitedLine(const QString &text, int characters)
{
    // A text that begins with blank lines (a copy taken from the line
    // above) brings its first line that holds text.
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (LineBreaks::breaksLine(c.unicode()))
            from = i + 1;
        else if (!c.isSpace())
            break;
    }
    return BoundedTextEdit::limitedPlainText(from > 0 ? text.mid(from) : text, characters, 1);
}

QString BoundedLineEdit::roomFor(const QString &text) const
{
    if (m_characters < 0)
        return text;
    // The selection gives its room to what replaces it.
    const int characters = this->text().size() - selectedText().size();
    if (characters >= m_characters)
        return QString();
    return limitedLine(text, m_characters - characters);
}

void BoundedLineEdit::tellCut()
{
    emit insertedTextCut();
    if (m_noticeDue || isReadOnly())
        return;
    // After the road in has ended: the notice runs an event loop of its own.
    m_noticeDue = true;
    QTimer::singleShot(0, this, [this] {
        m_noticeDue = false;
        NTimedDialog(BoundedTextEdit::cutNotice(m_characters, 1), 2, nullptr);
    });
}

void BoundedLineEdit::insertBounded(const QString &text)
{
    const QString kept = roomFor(text);
    if (!kept.isEmpty())
        insert(kept);
    if (kept != text)
        tellCut();
}

void BoundedLineEdit::pasteBounded()
{
    if (!isReadOnly())
        insertBounded(QApplication::clipboard()->text(QClipboard::Clipboard));
}

void BoundedLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_characters < 0 || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Paste) {
        pasteBounded();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // A full box takes no more: the key is refused, never half typed.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !typed.isEmpty()
        && typed.at(0).isPrint() && roomFor(typed) != typed) {
        event->accept();
        tellCut();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BoundedLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (m_characters < 0 || isReadOnly() || committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString kept = roomFor(committed);
    if (kept == committed) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent bounded(event->preeditString(), event->attributes());
    bounded.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&bounded);
    tellCut();
}

void BoundedLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (m_characters >= 0 && !isReadOnly() && event->button() == Qt::MiddleButton
        && clipboard->supportsSelection()) {
        deselect();
        insertBounded(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void BoundedLineEdit::dropEvent(QDropEvent *event)
{
    // A drag inside the box moves the box's own text.
    if (m_characters < 0 || isReadOnly() || event->source() == this
        || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // A drop goes in beside the selection, never over it.
    const QString text = event->mimeData()->text();
    const int room = m_characters - this->text().size();
    const QString kept = room > 0 ? limitedLine(text, room) : QString();
    if (!kept.isEmpty()) {
        QMimeData bounded;
        bounded.setText(kept);
        QDropEvent drop(event->posF(), event->possibleActions(), &bounded, event->mouseButtons(),
                        event->keyboardModifiers(), event->type());
        drop.setDropAction(event->dropAction());
        QLineEdit::dropEvent(&drop);
        event->setDropAction(drop.dropAction());
        event->setAccepted(drop.isAccepted());
    } else {
        event->ignore();
    }
    if (kept != text)
        tellCut();
}

void BoundedLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // Qt names none of the menu's actions: its paste is the one wired to
    // the box's own paste, which would take the text unbounded.
    for (QAction *action : menu->actions())
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, &BoundedLineEdit::pasteBounded);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
