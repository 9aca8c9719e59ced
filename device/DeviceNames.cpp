#include "device/DeviceNames.h"

#include <algorithm>

namespace {

// The number a stored name carries for the model: 1 for the bare model
// name, n for "model(n)", 0 when the text after the model is no number.
int nameNumber(const QString &name, const QString &modelName)
{
    if (name == modelName)
        return 1;
    QString rest = name.mid(modelName.size() + 1);
    const int close = rest.indexOf(QLatin1Char(')'));
    if (close >= 0)
        rest.truncate(close);
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? number : 0;
}

QString numberedName(const QString &modelName, int number)
{
    return number == 1 ? modelName : QStringLiteral("%1(%2)").arg(modelName).arg(number);
}

} // namespace

QString defaultDeviceName(const QString &modelName, const QStringList &storedNames)
{
    QList<int> numbers;
    for (const QString &name : storedNames) {
        if (name.startsWith(modelName))
            numbers.append(nameNumber(name, modelName));
    }
    if (numbers.isEmpty())
        return modelName;
    std::sort(numbers.begin(), numbers.end());
    const int largest = numbers.last();
    for (int i = 1; i < largest; ++i) {
        if (!numbers.contains(i))
            return numberedName(modelName, i);
    }
    return QStringLiteral("%1(%2)").arg(modelName).arg(largest + 1);
}
