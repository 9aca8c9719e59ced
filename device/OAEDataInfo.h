#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QString>

// One section of a screening record: one ear of one test kind, with K bands.
// Rows of values: 0 emission level, 1 noise floor, 2 signal-to-noise ratio (dB).
template <int K> struct OAESection {
    static constexpr int bandCount = K;
    bool notTested = true;
    QString time; // "yyyy-MM-dd hh:mm"
    bool pass = false;
    int values[3][K] = {};

    bool operator==(const OAESection &other) const
    {
        if (notTested != other.notTested || time != other.time || pass != other.pass)
            return false;
        for (int row = 0; row < 3; ++row)
            for (int band = 0; band < K; ++band)
                if (values[row][band] != other.values[row][band])
                    return false;
        return true;
    }
    bool operator!=(const OAESection &other) const { return !(*this == other); }
};

using TEOAESection = OAESection<6>;
using DPOAESection = OAESection<4>;

// One screening record received from an OAE screener, and its stored text:
// the four section texts and the record id joined by "}{".
class OAEDataInfo {
    Q_DECLARE_TR_FUNCTIONS(OAEDataInfo)

public:
    OAEDataInfo() = default;
    // Rebuilds the four sections from the stored text; the record id, time and
    // test number are not read back.
    explicit OAEDataInfo(const QString &text);

    QString toText() const;
    QString dataDesc() const;

    QString recordId;
    QString recordTime; // "yyyy-MM-dd hh:mm", or "000000000000" without a time
    QString testNumber;
    TEOAESection teoaeLeft;
    TEOAESection teoaeRight;
    DPOAESection dpoaeLeft;
    DPOAESection dpoaeRight;
};

Q_DECLARE_METATYPE(OAEDataInfo)

// Text of one section and back; values points at a row-major int[3][bandCount].
QString oaeSectionText(bool notTested, const QString &time, bool pass, const int *values,
                       int bandCount);
// Returns whether the text is that of a section that was not tested, or one
// that cannot be read (its values are then left as they were).
bool parseOAESection(const QString &text, QString &time, bool &pass, int *values, int bandCount);

template <int K> QString oaeSectionText(const OAESection<K> &section)
{
    return oaeSectionText(section.notTested, section.time, section.pass, &section.values[0][0], K);
}

template <int K> void parseOAESection(const QString &text, OAESection<K> &section)
{
    section.notTested = parseOAESection(text, section.time, section.pass, &section.values[0][0], K);
}
