#pragma once

#include <QString>
#include <QStringList>

// The name a new device of a model gets: the bare model name for the first,
// then "model(2)", "model(3)" and so on; a number freed by a deletion is given
// out again, the lowest first.
QString defaultDeviceName(const QString &modelName, const QStringList &storedNames);
