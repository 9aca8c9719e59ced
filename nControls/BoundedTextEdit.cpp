#include "nControls/BoundedTextEdit.h"

#include <QMimeData>

BoundedTextEdit::BoundedTextEdit(QWidget *parent) : QTextEdit(parent) {}

void BoundedTextEdit::setHtmlBound(HtmlBound bound)
{
    m_bound = std::move(bound);
}

void BoundedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly() || !acceptRichText()) {
        QTextEdit::insertFromMimeData(source);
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
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData bounded;
    bool cut = true;
    if (m_bound) {
        const QString kept = m_bound(html);
        bounded.setHtml(kept);
        cut = kept != html;
    }
    bounded.setText(source->text());
    QTextEdit::insertFromMimeData(&bounded);
    if (cut)
        emit insertedTextCut();
}
