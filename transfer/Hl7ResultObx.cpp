/*
 * Turns stored test data into HL7 OBX rows for pure-tone, OAE and noise-deafness tests. Each of
 * the three public functions parses its own text format, resets setId to 0 and raises it before
 * each row, so numbering starts at 1 and the caller can continue from the value left behind. The
 * tables above the functions fix labels and row order, and several are matched by index with the
 * data or with each other. Parts that are absent or not tested produce no rows and use up no
 * numbers.
 */
#include "transfer/Hl7ResultObx.h"

#include "audiometry/AudiometryTables.h"
#include "audiometry/NONIDCalculation.h"
#include "audiometry/ONIDRecordText.h"
#include "audiometry/ONIDTestRecord.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/OAEDataInfo.h"
#include "transfer/Hl7Text.h"

#include <QStringList>

namespace {

const QString EarSeparator = QStringLiteral("}{");

const char *const EarLabels[] = {"LE", "RE"};
// Indexed by the row number of a stored point, so the order belongs to the data format.
const char *const PureToneModes[] = {"AIR", "BONE", "SPK", "MCL", "UCL"};

QString pureToneMode(int row)
{
    // A row outside the table gives an empty mode; the point is still sent, with the middle
    // component of its place empty.
    return row >= 0 && row < int(std::size(PureToneModes)) ? QLatin1String(PureToneModes[row])
                                                            : QString();
}

// A stored point is "row,frequency index,value,flag"; anything shorter or
// with an index outside the audiogram is no point.
bool readPoint(const QString &text, int (&point)[4])
{
    // Numbers after the fourth are ignored. On false the array may be partly filled, so callers
    // must not use it.
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        point[i] = numbers.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // The caller uses this number directly as an index into freqLabels, so the range has to be
    // checked before it returns true.
    return point[1] >= 0 && point[1] < AppGlobals::freqLabels.size();
}

// OAE sections in message order, with their row templates. The left TEOAE
// band rows say "TE" where the right ones say "TEOAE": receivers key on it.
struct OaeSectionRows {
    const char *summary;
    const char *band;
};

// oaeHL7OBX() picks these by fixed index, so the order has to match its four calls.
const OaeSectionRows OaeRows[] = {
    {"LE^TE", "LE^TE"},
    {"RE^TE", "RE^TEOAE"},
    {"LE^DP", "LE^DPOAE"},
    {"RE^DP", "RE^DPOAE"},
};

const char *const TeoaeBands[] = {"1500", "2000", "2500", "3000", "3500", "4000"};
const char *const DpoaeBands[] = {"2000", "3000", "4000", "5000"};
const char *const OaeMeasures[] = {"TE", "NF", "SNR"};

// K comes from both the section and the band table, so a section paired with a table of another
// length does not compile. A tested section gives one summary row and three rows per band: 19 for
// six TEOAE bands, 13 for four DPOAE bands.
template <int K>
QByteArray oaeSection(const OAESection<K> &section, const OaeSectionRows &rows,
                      const char *const (&bands)[K], int &setId)
{
    if (section.notTested)
        return QByteArray();
    const QString time = hl7TimeText(section.time);
    // Rows without a unit have six separators after the value and rows with "dB" have five after
    // the unit, which puts the "F" in OBX-11 in both.
    QByteArray out = hl7Segment(QStringLiteral("OBX|%1|ST|%2||%3||||||F|||%4")
                                    .arg(QString::number(++setId), QLatin1String(rows.summary),
                                         section.pass ? QStringLiteral("Pass")
                                                      : QStringLiteral("Reject"),
                                         time));
    // The values are stored by measure first, but the band is the outer loop, so the TE, NF and
    // SNR rows of one band stay together.
    for (int band = 0; band < K; ++band)
        for (int row = 0; row < 3; ++row)
            out += hl7Segment(QStringLiteral("OBX|%1|NM|%2^%3^%4||%5|dB|||||F|||%6")
                                  .arg(QString::number(++setId), QLatin1String(rows.band),
                                       QLatin1String(bands[band]),
                                       QLatin1String(OaeMeasures[row]),
                                       QString::number(section.values[row][band]), time));
    return out;
}

// The combined values of a noise-deafness evaluation, in message order.
const char *const OnidTotalNames[] = {
    "BHFTA",         "LE^HFreqAVG", "RE^HFreqAVG", "LE^SFreqAVG",
    "RE^SFreqAVG",   "LE^MTWV",     "RE^MTWV",
};

struct OnidRow {
    int row;
    const char *ear;
    const char *kind;
};

// Each entry names its row in the thresholds array, so the message order does not depend on the
// values of those constants.
const OnidRow OnidRows[] = {
    {ONIDLeftAir, "LE", "AIR"},
    {ONIDLeftBone, "LE", "BONE"},
    {ONIDRightAir, "RE", "AIR"},
    {ONIDRightBone, "RE", "BONE"},
};

// The 24 thresholds of a record, left air, left bone, right air, right bone.
// The combined record of the evaluation goes out without record number and
// time, its place prefixed with TOTAL.
QByteArray onidThresholdRows(const ONIDTestRecord &record, const QString &n, const QString &time,
                             int &setId)
{
    QByteArray out;
    for (const OnidRow &row : OnidRows) {
        for (int freq = 0; freq < ONIDFreqCount; ++freq) {
            const QString place = QStringLiteral("%1^%2^%3").arg(
                QLatin1String(row.ear), QLatin1String(row.kind), onidFreqLabels().at(freq));
            const QString value = QString::number(record.thresholds[row.row][freq]);
            const QString id = QString::number(++setId);
            out += hl7Segment(
                n.isEmpty()
                    ? QStringLiteral("OBX|%1|NM|TOTAL^%2||%3|dB|||||F").arg(id, place, value)
                    : QStringLiteral("OBX|%1|NM|%2|%3|%4|dB|||||F|||%5")
                          .arg(id, place, n, value, time));
        }
    }
    return out;
}

} // namespace

QByteArray pureToneHL7OBX(const QString &testData, int &setId)
{
    setId = 0;
    QByteArray out;
    const QStringList ears = testData.split(EarSeparator);
    // The position in the split decides the ear, left first, and the limit of two keeps the index
    // inside EarLabels. Data starting with "}{" has an empty left half and gives only RE rows.
    for (int ear = 0; ear < qMin(2, ears.size()); ++ear) {
        if (ears.at(ear).isEmpty())
            continue;
        for (const QString &text : ears.at(ear).split(QLatin1Char('|'))) {
            int point[4];
            // A malformed point is dropped without using a number, so the rows that follow stay
            // consecutive.
            if (!readPoint(text, point))
                continue;
            const QString place = QStringLiteral("%1^%2^%3").arg(
                QLatin1String(EarLabels[ear]), pureToneMode(point[0]),
                AppGlobals::freqLabels.at(point[1]));
            // Each point gives two rows with the same place, told apart by sub-id 1 for the value
            // and 2 for the flags. "0,3,25,1" in the left half sends 25 under LE^AIR and the label
            // at index 3, then RES^NO_NBN.
            out += hl7Segment(QStringLiteral("OBX|%1|NM|%2|1|%3|dB|||||F")
                                  .arg(QString::number(++setId), place, QString::number(point[2])));
            // Bit 0 of the flag selects RES and bit 1 selects NBN, so 2 gives NO_RES^NBN and 3
            // gives RES^NBN. As -1 has all bits set, the extra comparison keeps it from counting
            // as NBN.
            out += hl7Segment(
                QStringLiteral("OBX|%1|FT|%2|2|%3^%4||||||F")
                    .arg(QString::number(++setId), place,
                         point[3] & 1 ? QStringLiteral("RES") : QStringLiteral("NO_RES"),
                         point[3] != -1 && (point[3] & 2) ? QStringLiteral("NBN")
                                                          : QStringLiteral("NO_NBN")));
        }
    }
    return out;
}

QByteArray oaeHL7OBX(const QString &testData, int &setId)
{
    setId = 0;
    const OAEDataInfo record(testData);
    QByteArray out = oaeSection(record.teoaeLeft, OaeRows[0], TeoaeBands, setId);
    out += oaeSection(record.teoaeRight, OaeRows[1], TeoaeBands, setId);
    out += oaeSection(record.dpoaeLeft, OaeRows[2], DpoaeBands, setId);
    out += oaeSection(record.dpoaeRight, OaeRows[3], DpoaeBands, setId);
    return out;
}

QByteArray onidHL7OBX(const QString &testData, int &setId)
{
    setId = 0;
    QByteArray out;
    QList<ONIDTestRecord> records;
    const QStringList texts = splitOnidDataText(testData, false);
    // n counts from 1 because it goes out as the sub-test number. Each record takes 25 numbers,
    // one heading row and 24 thresholds, so the second record starts at 26.
    for (int n = 1; n <= texts.size(); ++n) {
        const ONIDTestRecord record = onidRecordFromText(setId, texts.at(n - 1));
        records << record;
        const QString time = hl7TimeText(record.testTime);
        out += hl7Segment(QStringLiteral("OBX|%1|ST|subTestNumber|%2|%3||||||F|||%4")
                              .arg(QString::number(++setId), QString::number(n),
                                   hl7Escape(record.testNumber), time));
        out += onidThresholdRows(record, QString::number(n), time, setId);
    }

    // The calculation needs all the records, so it follows the loop, and its results are read only
    // after calculate().
    NONIDCalculation calculation;
    calculation.setTests(records);
    calculation.calculate();
    // Without a combined result the message keeps just the rows of the single records.
    if (!calculation.hasTotal())
        return out;
    out += onidThresholdRows(calculation.totalRecord(), QString(), QString(), setId);
    // Paired by index with OnidTotalNames, so both lists must change together. After two records
    // the combined thresholds take numbers 51 to 74 and these seven values 75 to 81.
    const QString totals[] = {
        calculation.bhftaText(),  calculation.hfaLeftText(),   calculation.hfaRightText(),
        calculation.sfaLeftText(), calculation.sfaRightText(), calculation.mtwvLeftText(),
        calculation.mtwvRightText(),
    };
    for (int i = 0; i < int(std::size(totals)); ++i)
        out += hl7Segment(QStringLiteral("OBX|%1|NM|TOTAL^%2||%3|dB|||||F")
                              .arg(QString::number(++setId), QLatin1String(OnidTotalNames[i]),
                                   hl7Escape(totals[i])));
    return out;
}
