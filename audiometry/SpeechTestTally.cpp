/*
 * Counts passed and failed words from a stream of statuses and words the counters for display.
 * take is the only method that changes the two counts; the texts and the rate are derived from
 * them on each call.
 */
#include "audiometry/SpeechTestTally.h"

namespace {

const int SpeechMode = 2;
const int WordPassed = 3;
const int WordFailed = 4;

} // namespace

SpeechTestTally::Taken SpeechTestTally::take(const AudiometerDataInfo &status)
{
    if (status == m_last)
        return Taken::Repeated;
    // Remembered before the mode is checked, so any different status in between, even from another
    // mode, lets an identical word status count again.
    m_last = status;
    if (status.mode != SpeechMode)
        return Taken::OtherMode;
    if (status.action == WordPassed)
        ++m_pass;
    else if (status.action == WordFailed)
        ++m_fail;
    else
        return Taken::Level;
    return Taken::Word;
}

int SpeechTestTally::rate() const
{
    if (done() == 0)
        return 0;
    return static_cast<int>(100.0 * m_pass / done());
}

// The counters' texts are the device's own wording and stay untranslated.
QString SpeechTestTally::passText() const
{
    return QStringLiteral("通过:") + QString::number(m_pass);
}

QString SpeechTestTally::failText() const
{
    return QStringLiteral("不通过:") + QString::number(m_fail);
}

QString SpeechTestTally::completionText() const
{
    return QStringLiteral("已完成：%1/%2").arg(done()).arg(m_totalWords);
}

QString SpeechTestTally::rateText() const
{
    return QStringLiteral("准确率") + QString::number(rate()) + QLatin1Char('%');
}
