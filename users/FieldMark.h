#pragma once

#include <QWidget>

// A field that failed its check is framed red until it is edited again.
inline void markField(QWidget *field)
{
    field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid red }"));
}

inline void clearFieldMark(QWidget *field)
{
    field->setStyleSheet(QString());
}
