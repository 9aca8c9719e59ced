#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// The six frequencies of the noise-deafness evaluation: 500, 1000, 2000,
// 3000, 4000 and 6000 Hz, as indices into the audiogram frequencies.
constexpr int ONIDFreqCount = 6;
extern const int ONIDFrequencyIndices[ONIDFreqCount];
// "500", "1K", "2K", "3K", "4K", "6K".
const QStringList &onidFreqLabels();

// Rows of the thresholds grid.
enum ONIDRow { ONIDLeftAir = 0, ONIDLeftBone = 1, ONIDRightAir = 2, ONIDRightBone = 3 };
constexpr int ONIDRowCount = 4;

// One stored pure-tone test as the noise-deafness evaluation sees it: air
// thresholds corrected for the subject's age and sex, no-response points at
// the audiometer's maximum output. A plain value, safe to copy between
// threads. Fill a fresh record in the order setTestInfo, setAgeSex,
// setPureToneData: the thresholds depend on the model digit, age and sex.
class ONIDTestRecord {
public:
    ONIDTestRecord();

    void setTestInfo(int index, const QString &testNumber, const QString &testTime,
                     char modelDigit);
    void setAgeSex(int age, bool isMale);
    // Points that are not four numbers are skipped.
    void setPureToneData(const QString &pureToneText);

    // Every slot of a row empty (-100)?
    bool isRowEmpty(int row) const;
    // The evaluation could use the record: air in both ears at all six
    // frequencies; bone left out only where both air values are 25 dB or
    // less; and both ears without bone either everywhere or nowhere.
    bool isDataComplete() const;

    char modelDigit = 0; // '0' ZR770, '4' ZR774, 0 unknown
    bool isMale = false;
    int age = 0;
    int ageGroup = -1; // -1: under 30, no correction
    QString testNumber;
    QString indexLabel; // "001"
    QString testTime;   // "yyyy-MM-dd HH:mm", as stored
    int thresholds[ONIDRowCount][ONIDFreqCount];
};

Q_DECLARE_METATYPE(ONIDTestRecord)

// Whether every point of a stored pure-tone text can be read: both ears
// present, each point four whole numbers. A damaged text still fills a
// record as far as it goes, but the evaluation must not rely on it.
bool isPureToneTextSound(const QString &pureToneText);
