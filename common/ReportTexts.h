#pragma once

#include <QString>
#include <QVector>

// The default texts of the report layouts: the rich-text heads, the captions
// that follow the interface language, and the report font families.

// A caption in both languages; the English one is what the translation of
// the Chinese one gives, so a caption still at either default is recognised.
struct LanguageCaption {
    char category; // settings file: 'A' audiometer.ini, 'C' oae.ini
    QString group;
    QString key;
    QString zh;
    QString en;
};

// Head of the pure-tone report (hospital 32 pt, title 28 pt) and of the
// noise-deafness report (both 32 pt).
QString audiometerHeadText(const QString &hospital, const QString &title);
QString onidHeadText(const QString &hospital, const QString &title);
// Head of the OAE report (title in SimSun 30 pt).
QString oaeHeadText(const QString &title);

// The heads in the interface language of the moment (through the translation).
QString defaultAudiometerHeadText();
QString defaultOnidHeadText();
QString defaultOaeHeadText();

// The information block's captions in the interface language of the moment.
QString referenceOnlyCaption();
QString testDoctorCaption();
QString doctorSignCaption();
QString testResultCaption();

// The captions rewritten on a change of language, audiometer.ini first.
QVector<LanguageCaption> languageCaptions();

// The Chinese caption through the translation (context "QObject").
QString translatedCaption(const char *zh);

// Report font families: FangSong for the subject block, SimSun for the
// information block. Older files hold them as a literal text of backslash
// escapes ("\x4eff\x5b8b"); reportFontFamily reads that as the family it meant.
QString subjectBlockFontFamily();
QString infoBlockFontFamily();
QString reportFontFamily(const QString &stored);
