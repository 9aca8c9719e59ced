/*
 * Cuts text to its bounds before QTextEdit lays it out. Pastes and drops come in through
 * insertFromMimeData, keys through keyPressEvent and composed text through inputMethodEvent. Under
 * a plain limit each of them asks roomFor what still fits beside the present text, and reports a
 * loss through tellCut. A negative m_characters means that no plain limit is set, and the handlers
 * then leave keys and composed text to Qt.
 */
#include "nControls/BoundedTextEdit.h"

#include "common/LineBreaks.h"
#include "common/TextMarks.h"
#include "nControls/NTimedDialog.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

BoundedTextEdit::BoundedTextEdit(QWidget *parent) : QTextEdit(parent) {}

void BoundedTextEdit::setHtmlBound(HtmlBound bound)
{
    // An empty function takes the bound away again, since insertion tests it before calling it.
    m_bound = std::move(bound);
}

void BoundedTextEdit::setTextBound(TextBound bound)
{
    m_textBound = std::move(bound);
}

void BoundedTextEdit::setPlainLimit(int characters, int lines)
{
    // A negative number would read as "no limit", so it becomes 0, a box that takes no text.
    // Turning rich text off below sends every insertion down the plain path, where the limit is
    // applied.
    m_characters = qMax(0, characters);
    m_lines = qMax(1, lines);
    setAcceptRichText(false);
}

QString BoundedTextEdit::limitedPlainText(const QString &text, int characters, int lines)
{
    // The text is first cut to the character limit, then to the lines. A cut between the two
    // halves of a surrogate pair moves back by one: with a limit of 3, "ab" followed by an emoji
    // (4 units) would end inside the emoji, so end goes from 3 to 2 and "ab" is left.
    int end = LineBreaks::endOfLines(QStringView(text).left(qMax(0, characters)), lines);
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate()
        && text.at(end).isLowSurrogate())
        --end;
    return TextMarks::bounded(end == text.size() ? text : text.left(end));
}

QString BoundedTextEdit::cutNotice(int characters, int lines)
{
    return tr("此处最多可输入%1个字、%2行，超出的部分未保留。").arg(characters).arg(lines);
}

bool BoundedTextEdit::setLimitedPlainText(const QString &text)
{
    if (m_characters < 0) {
        setPlainText(text);
        return false;
    }
    const QString kept = limitedPlainText(text, m_characters, m_lines);
    setPlainText(kept);
    if (kept == text)
        return false;
    tellCut();
    return true;
}

QString BoundedTextEdit::roomFor(const QString &text) const
{
    // The selection gives its room to what replaces it.
    const QString selected = textCursor().selectedText();
    // characterCount includes the document's closing paragraph mark, hence the 1 taken off. With a
    // limit of 10, "hello" counts 6 - 1 = 5; if "lo" is selected, 3 characters stay and 7 more
    // fit.
    const int characters = document()->characterCount() - 1 - selected.size();
    const int lines = LineBreaks::linesOf(toPlainText()) - LineBreaks::breaksIn(selected);
    if (characters >= m_characters)
        return QString();
    // The first inserted line continues the cursor's line, so it costs no new one: with 2 of 3
    // lines in use, an insertion may span 3 - 2 + 1 = 2 lines.
    return limitedPlainText(text, m_characters - characters, m_lines - lines + 1);
}

void BoundedTextEdit::tellCut()
{
    // The signal goes out for each cut, even where no notice follows.
    emit insertedTextCut();
    // A box that only shows a stored text leaves the text stored whole.
    if (m_characters < 0 || m_noticeDue || isReadOnly())
        return;
    // After the road in has ended: the notice runs an event loop of its own.
    m_noticeDue = true;
    // Cuts made before the timer fires share one notice. With this as the timer's context, a box
    // deleted meanwhile gets no call.
    QTimer::singleShot(0, this, [this] {
        m_noticeDue = false;
        NTimedDialog(cutNotice(m_characters, m_lines), 2, nullptr);
    });
}

void BoundedTextEdit::insertBoundedPlainText(const QMimeData *source)
{
    if ((!m_textBound && m_characters < 0) || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    // The text bound comes first, so that the limit counts what is really going in.
    QString kept = m_textBound ? m_textBound(text) : text;
    if (m_characters >= 0)
        kept = roomFor(kept);
    // When nothing of a text fits, Qt is not called at all, so a refused paste leaves the
    // selection as it was.
    if (!kept.isEmpty() || text.isEmpty()) {
        QMimeData bounded;
        bounded.setText(kept);
        QTextEdit::insertFromMimeData(&bounded);
    }
    if (kept != text)
        tellCut();
}

void BoundedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (!acceptRichText()) {
        insertBoundedPlainText(source);
        return;
    }
    // The rich forms Qt would take, in its order; Qt reads the old Qt rich
    // text as UTF-8 behind its marker.
    const QString qtRichText = QStringLiteral("application/x-qrichtext");
    QString html;
    if (source->hasFormat(qtRichText))
        html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
               + QString::fromUtf8(source->data(qtRichText));
    else if (source->hasHtml())
        html = source->html();
    else {
        insertBoundedPlainText(source);
        return;
    }
    QMimeData bounded;
    bool cut = true;
    if (m_bound) {
        const QString kept = m_bound(html);
        bounded.setHtml(kept);
        cut = kept != html;
    }
    // Qt takes the rich form alone: the plain text beside it is neither
    // bounded nor handed on.
    QTextEdit::insertFromMimeData(&bounded);
    if (cut)
        emit insertedTextCut();
}

void BoundedTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Return counts as a line break, so it is refused once the lines are used up. Shortcuts and
    // keys such as Backspace leave typed empty and pass on to Qt even in a full box.
    if (m_characters >= 0 && !isReadOnly()) {
        QString typed;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            typed = QStringLiteral("\n");
        else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                 && !event->text().isEmpty()
                 && (event->text().at(0).isPrint() || event->text().at(0) == QLatin1Char('\t')))
            typed = event->text();
        // A full box takes no more: the key is refused, never half typed.
        if (!typed.isEmpty() && roomFor(typed) != typed) {
            event->accept();
            tellCut();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void BoundedTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (m_characters < 0 || isReadOnly() || committed.isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    const QString kept = roomFor(committed);
    if (kept == committed) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // The event cannot be shortened in place, so a new one carries the part kept. Preedit text,
    // attributes and replacement range are copied over, so that the composition goes on as the
    // input method expects.
    QInputMethodEvent bounded(event->preeditString(), event->attributes());
    bounded.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&bounded);
    tellCut();
}
