#include "audiometry/ONIDTestRecord.h"

#include "audiometry/AudiometryTables.h"

namespace {

const QString EarSeparator = QStringLiteral("}{");

// The level of a point that was heard must be one the device can send; a
// point without response takes the device's maximum output, whatever level
// its text holds.
bool isReadableLevel(int level, int flag)
{
    return !isPointResponse(flag) || isStoredLevel(level);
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
            if (fields.size() < 4)
                continue;
            // A damaged point is left out rather than read as 0 dB.
            int numbers[4];
            bool readable = true;
            for (int i = 0; i < 4 && readable; ++i)
                numbers[i] = fields.at(i).toInt(&readable);
            if (!readable || !isReadableLevel(numbers[2], numbers[3]))
                continue;
            const int row = numbers[0];
            const int freqIndex = numbers[1];
            int value = numbers[2];
            const int flag = numbers[3];
            if (!isPointResponse(flag)) {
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
            if (fields.size() != 4)
                return false;
            int numbers[4];
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                numbers[i] = fields.at(i).toInt(&ok);
                if (!ok)
                    return false;
            }
            if (numbers[0] < 0 || numbers[0] >= AudiogramRowCount || numbers[1] < 0 ||
                numbers[1] >= AudiogramFreqCount || numbers[3] < 0 || numbers[3] > 3 ||
                !isReadableLevel(numbers[2], numbers[3]))
                return false;
        }
    }
    return true;
}
