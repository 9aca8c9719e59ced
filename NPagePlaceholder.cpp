/*
 * Fills the frame with one centred, word-wrapped label; text() reads the label itself, so no
 * second copy of the wording is kept.
 */
#include "NPagePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

NPagePlaceholder::NPagePlaceholder(const QString &text, QWidget *parent)
    : QFrame(parent), label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("NPagePlaceholder"));
    // Dynamic properties like this one can be matched by style sheet selectors.
    setProperty("BG", QStringLiteral("white"));
    label->setObjectName(QStringLiteral("labelPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("Color", QStringLiteral("gray"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

QString NPagePlaceholder::text() const
{
    return label->text();
}
