#include "audiometry/ONIDTestRecord.h"

#include "audiometry/AudiometryTables.h"

namespace {

const QString EarSeparator = QStringLiteral("}{");

struct StoredPoint {
    int row;
    int freqIndex;
    int level; // meaningful only for a point with response
    int flag;
};

// How strictly the row, frequency and flag fields of a point are read.
enum class PointFields {
    AsEvaluated, // a field that is not a number reads as 0
    NumbersOnly, // a field that is not a number damages the point
};

// One point of a stored text, "row,frequency index,level,flag". A point
// without response takes the device's maximum output, so its level is not
// read at all; the level of a point that was heard must be a whole number
// the device can send, or the point is damaged: read as 0 dB it would show
// good hearing.
bool readStoredPoint(const QStringList &fields, StoredPoint *point, PointFields how)
{
    if (fields.size() < 4)
        return false;
    bool rowOk = false, freqOk = false, flagOk = false;
    point->row = fields.at(0).toInt(&rowOk);
    point->freqIndex = fields.at(1).toInt(&freqOk);
    point->flag = fields.at(3).toInt(&flagOk);
    if (how == PointFields::NumbersOnly && !(rowOk && freqOk && flagOk))
        return false;
    bool ok = false;
    if (!isPointResponse(point->flag)) {
        point->level = 0;
        return true;
    }
    point->level = fields.at(2).toInt(&ok);
    return ok && isStoredLevel(point->level);
}

// Column of a frequency index among the six evaluated ones, or -1.
int onidColumnOf(int freqIndex)
{
    for (int c = 0; c < ONIDFreqCount; ++c)
        if (ONIDFrequencyIndices[c] == freqIndex)
            return c;
    return -1;
}

void registerRecordType()
{
    qRegisterMetaType<ONIDTestRecord>("ONIDTestRecord");
}
Q_CONSTRUCTOR_FUNCTION(registerRecordType)

} // namespace

const int ONIDFrequencyIndices[ONIDFreqCount] = {2, 4, 6, 7, 8, 9};

const QStringList &onidFreqLabels()
{
    static const QStringList labels = {QStringLiteral("500"), QStringLiteral("1K"),
                                       QStringLiteral("2K"),  QStringLiteral("3K"),
                                       QStringLiteral("4K"),  QStringLiteral("6K")};
    return labels;
}

ONIDTestRecord::ONIDTestRecord()
{
    for (auto &row : thresholds)
        for (int &value : row)
            value = EmptyLevel;
}

void ONIDTestRecord::setTestInfo(int index, const QString &number, const QString &time,
                                 char digit)
{
    indexLabel = QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
    testNumber = number;
    testTime = time;
    modelDigit = digit;
}

void ONIDTestRecord::setAgeSex(int years, bool male)
{
    age = years;
    isMale = male;
    ageGroup = ageGroupOf(years);
}

void ONIDTestRecord::setPureToneData(const QString &pureToneText)
{
    const QStringList ears = pureToneText.split(EarSeparator);
    for (int ear = 0; ear < 2 && ear < ears.size(); ++ear) {
        const QStringList points = ears.at(ear).split(QLatin1Char('|'));
        for (const QString &point : points) {
            const QStringList fields = point.split(QLatin1Char(','));
            // A damaged point is left out rather than read as 0 dB.
            StoredPoint stored;
            if (!readStoredPoint(fields, &stored, PointFields::AsEvaluated))
                continue;
            const int row = stored.row;
            const int freqIndex = stored.freqIndex;
            int value = stored.level;
            if (!isPointResponse(stored.flag)) {
                // A test whose serial names no model was made on a ZR774.
                if (modelDigit == 0)
                    modelDigit = '4';
                value = deviceMaxOutput(modelDigit, row, freqIndex, true);
                // A model without a maximum-output table gives no level:
                // the point is missing data, not a threshold of -1 dB.
                if (value < 0)
                    continue;
            }
            const int column = onidColumnOf(freqIndex);
            if ((row != RowAir && row != RowBone) || column < 0)
                continue;
            if (row == RowAir)
                value = ageSexCorrected(freqIndex, value, isMale, ageGroup);
            thresholds[2 * ear + row][column] = value;
        }
    }
}

bool ONIDTestRecord::isRowEmpty(int row) const
{
    for (int value : thresholds[row])
        if (value != EmptyLevel)
            return false;
    return true;
}

bool ONIDTestRecord::isDataComplete() const
{
    bool firstNoBone = false;
    for (int f = 0; f < ONIDFreqCount; ++f) {
        const int la = thresholds[ONIDLeftAir][f];
        const int ra = thresholds[ONIDRightAir][f];
        const bool lbMissing = thresholds[ONIDLeftBone][f] == EmptyLevel;
        const bool rbMissing = thresholds[ONIDRightBone][f] == EmptyLevel;
        if (la == EmptyLevel || ra == EmptyLevel)
            return false;
        if ((lbMissing || rbMissing) && (la > 25 || ra > 25))
            return false;
        const bool noBone = lbMissing && rbMissing;
        if (f == 0)
            firstNoBone = noBone;
        else if (noBone != firstNoBone)
            return false;
    }
    return true;
}

bool isPureToneTextSound(const QString &pureToneText)
{
    const QStringList ears = pureToneText.split(EarSeparator);
    if (ears.size() != 2)
        return false;
    for (const QString &ear : ears) {
        if (ear.isEmpty())
            continue;
        for (const QString &point : ear.split(QLatin1Char('|'))) {
            const QStringList fields = point.split(QLatin1Char(','));
            StoredPoint stored;
            if (fields.size() != 4 || !readStoredPoint(fields, &stored, PointFields::NumbersOnly))
                return false;
            if (stored.row < 0 || stored.row >= AudiogramRowCount || stored.freqIndex < 0 ||
                stored.freqIndex >= AudiogramFreqCount || stored.flag < 0 || stored.flag > 3)
                return false;
        }
    }
    return true;
}
