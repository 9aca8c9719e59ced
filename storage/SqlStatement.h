#pragma once

#include <QString>
#include <QVariantList>

// One SQL statement with its values bound to the "?" placeholders in order,
// so that no value ever becomes part of the SQL text.
struct SqlStatement {
    QString text;
    QVariantList values;
};
