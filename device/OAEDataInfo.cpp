#include "device/OAEDataInfo.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

const QString NotTestedText = QStringLiteral("000000000000");
const QString PartSeparator = QStringLiteral("}{");

} // namespace

QString oaeSectionText(bool notTested, const QString &time, bool pass, const int *values,
                       int bandCount)
{
    if (notTested)
        return NotTestedText;
    QString text = time + QLatin1Char(',') + (pass ? QLatin1Char('1') : QLatin1Char('0'));
    for (int band = 0; band < bandCount; ++band)
        text += QStringLiteral("|%1,%2,%3")
                    .arg(values[band])
                    .arg(values[bandCount + band])
                    .arg(values[2 * bandCount + band]);
    return text;
}

bool parseOAESection(const QString &text, QString &time, bool &pass, int *values, int bandCount)
{
    if (text == NotTestedText)
        return true;
    // "time,pass" and one "emission,noise,snr" group per band. A section that
    // does not read so (an empty or damaged text) holds no result: it counts
    // as not tested rather than as a failed test with zero values.
    const QStringList parts = text.split(QLatin1Char('|'));
    const QStringList head = parts.first().split(QLatin1Char(','));
    if (parts.size() - 1 != bandCount || head.size() != 2 || head.at(0).trimmed().isEmpty() ||
        (head.at(1) != QLatin1String("0") && head.at(1) != QLatin1String("1")))
        return true;
    QVector<int> read(3 * bandCount);
    for (int band = 0; band < bandCount; ++band) {
        const QStringList fields = parts.at(band + 1).split(QLatin1Char(','));
        if (fields.size() != 3)
            return true;
        for (int row = 0; row < 3; ++row) {
            bool ok = false;
            read[row * bandCount + band] = fields.at(row).toInt(&ok);
            if (!ok)
                return true;
        }
    }
    time = head.at(0);
    pass = head.at(1) == QLatin1String("1");
    std::copy(read.cbegin(), read.cend(), values);
    return false;
}

OAEDataInfo::OAEDataInfo(const QString &text)
{
    const QStringList parts = text.split(PartSeparator);
    // A stored text that lacks a section leaves that section not tested.
    const auto read = [&parts](int index, auto &section) {
        if (index < parts.size())
            parseOAESection(parts.at(index), section);
    };
    read(0, teoaeLeft);
    read(1, teoaeRight);
    read(2, dpoaeLeft);
    read(3, dpoaeRight);
}

QString OAEDataInfo::toText() const
{
    return QStringList{oaeSectionText(teoaeLeft), oaeSectionText(teoaeRight),
                       oaeSectionText(dpoaeLeft), oaeSectionText(dpoaeRight), recordId}
        .join(PartSeparator);
}

QString OAEDataInfo::dataDesc() const
{
    // A kind is named only when both ears were tested in it.
    QString kinds;
    if (!teoaeLeft.notTested && !teoaeRight.notTested)
        kinds = QStringLiteral("TEOAE");
    if (!dpoaeLeft.notTested && !dpoaeRight.notTested) {
        if (!kinds.isEmpty())
            kinds += QLatin1Char(',');
        kinds += QStringLiteral("DPOAE");
    }
    if (kinds.isEmpty())
        return QString();
    return tr("耳声发射测试——") + QLatin1Char(':') + kinds;
}
