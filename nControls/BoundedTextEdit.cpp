#include "nControls/BoundedTextEdit.h"

#include <QMimeData>

BoundedTextEdit::BoundedTextEdit(QWidget *parent) : QTextEdit(parent) {}

void BoundedTextEdit::setHtmlBound(HtmlBound bound)
{
    m_bound = std::move(bound);
}

void BoundedTextEdit::setTextBound(TextBound bound)
{
    m_textBound = std::move(bound);
}

void BoundedTextEdit::insertPlainText(const QMimeData *source)
{
    if (!m_textBound || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const QString kept = m_textBound(text);
    QMimeData bounded;
    bounded.setText(kept);
    QTextEdit::insertFromMimeData(&bounded);
    if (kept != text)
        emit insertedTextCut();
}

void BoundedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (!acceptRichText()) {
        insertPlainText(source);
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
        insertPlainText(source);
        return;
    }
    QMimeData bounded;
    bool cut = true;
    if (m_bound) {
        const QString kept = m_bound(html);
        bounded.setHtml(kept);
        cut = kept != html;
    }
    if (source->hasText())
        bounded.setText(m_textBound ? m_textBound(source->text()) : source->text());
    QTextEdit::insertFromMimeData(&bounded);
    if (cut)
        emit insertedTextCut();
}
