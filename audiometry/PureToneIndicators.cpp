/*
 * Translates one audiometer status into what the page shows, and finds stored points that the
 * audiogram cannot take. fromStatus first decides which side of the page the tested ear is on,
 * then fills that side with the test tone and the opposite one with the masking noise. Nothing is
 * kept between calls.
 */
#include "audiometry/PureToneIndicators.h"

#include "audiometry/AudiogramData.h"

#include <QCoreApplication>

namespace {

// Side and colour vary independently: the left ear tested without Reverse gives "rightRingBlue",
// and its masking ring is "leftRingRed".
QString ringIcon(bool onLeftHand, bool leftEarColour)
{
    // The prefix names the side of the page, the colour the ear: blue left.
    return QLatin1String(onLeftHand ? "leftRing" : "rightRing") +
           QLatin1String(leftEarColour ? "Blue" : "Red");
}

QString modeName(int mode)
{
    switch (mode) {
    case RowAir:
        return QStringLiteral("Air");
    case RowBone:
        return QStringLiteral("Bone");
    default:
        return QStringLiteral("SPK");
    }
}

} // namespace

PureToneIndicators PureToneIndicators::fromStatus(const AudiometerDataInfo &status, bool reverse)
{
    PureToneIndicators ind;
    // True for the right ear without Reverse and for the left ear with it.
    ind.testOnLeftHand = reverse == status.isLeft;
    ind.masking = status.maskDb != NoMaskingDb;
    ind.stateBg = QLatin1String(status.response ? "lightBlueRoundedRes" : "lightBlueRounded");
    ind.freq = QString::number(status.freqHz) + QLatin1String("Hz");

    // References into ind, so the code below fills the right side without asking again.
    Side &test = ind.testOnLeftHand ? ind.leftHand : ind.rightHand;
    Side &other = ind.testOnLeftHand ? ind.rightHand : ind.leftHand;
    test.type = modeName(status.mode) + QLatin1Char(' ') + QLatin1Char(status.isLeft ? 'L' : 'R');
    test.level = QString::number(status.levelDb) + QLatin1String("dB");
    test.ringEnabled = status.action > ActionClearAll;
    test.ringIcon = ringIcon(ind.testOnLeftHand, status.isLeft);

    // Without masking the other side keeps its empty texts and a disabled ring.
    other.ringEnabled = ind.masking;
    if (ind.masking) {
        other.type = QStringLiteral("NBN");
        other.level = QString::number(status.maskDb) + QLatin1String("dB");
        // The noise goes to the other ear, so the ring takes that ear's colour.
        other.ringIcon = ringIcon(!ind.testOnLeftHand, !status.isLeft);
    }
    return ind;
}

bool isUnplaceablePoint(const AudiometerDataInfo &status)
{
    const bool stored =
        status.action == ActionStoreHeard || status.action == ActionStoreNotHeard;
    // Any other action is never unplaceable, whatever its frequency or mode.
    return stored && !AudiogramData::isValidCell(status.mode, freqIndexOf(status.freqHz));
}

QString unplaceablePointText(const AudiometerDataInfo &status)
{
    return QCoreApplication::translate(
               "NPureToneTest", "听力计存储了一个听力图无法记录的测试点（%1 Hz，%2 dB，模式 %3），"
                                "该点未记入本次测试。请在听力计上核对。")
        .arg(status.freqHz)
        .arg(status.levelDb)
        .arg(status.mode);
}
