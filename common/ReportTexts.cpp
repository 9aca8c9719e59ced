/*
 * Supplies the captions, report heads and font names that report settings start from. A head is
 * assembled from the inside out, its text wrapped in a span, then a centred paragraph, then a
 * complete HTML document. The default heads and single captions go through translatedCaption() and
 * follow the language in force at the call, while languageCaptions() gives the Chinese and English
 * forms side by side, whatever translator is installed.
 */
#include "common/ReportTexts.h"

#include <QCoreApplication>

namespace {

// zh is both the Chinese caption and the source text that translations are looked up by, so a
// changed zh needs its translation entry changed too. en serves languageCaptions() and is not read
// by translated().
struct CaptionText {
    const char *zh;
    const char *en;
};

const CaptionText kHospital{"XXX医院", "*** Hospital"};
const CaptionText kPureToneTitle{"听力测试报告", "PT Test Report"};
const CaptionText kOaeTitle{"OAE测试报告", "OAE Test Report"};
const CaptionText kReferenceOnly{"本测试结果仅供参考", "The test results are for reference only"};
const CaptionText kTestDoctor{"测试医师", "Testing Physician"};
const CaptionText kDoctorSign{"医师签名", "Physician signature"};
const CaptionText kTestResult{"测试结果", "Test Result"};
// Has no English translation: the noise-deafness report exists in Chinese only.
const char kOnidTitle[] = "职业性噪声聋诊断报告";

const QString kFangSong = QStringLiteral("仿宋");
const QString kSimSun = QStringLiteral("宋体");

// The HTML 4.0 form in which the rich-text editor of the layout dialogs
// saves a head.
QString headDocument(const QString &paragraphs)
{
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
               "p, li { white-space: pre-wrap; }\n"
               "</style></head><body style=\" font-family:'Source Han Sans Regular'; "
               "font-size:14px; font-weight:400; font-style:normal;\">\n") +
           paragraphs + QStringLiteral("</body></html>");
}

QString centredParagraph(const QString &content)
{
    return QStringLiteral("<p align=\"center\" style=\" margin-top:0px; margin-bottom:0px; "
                          "margin-left:0px; margin-right:0px; -qt-block-indent:0; "
                          "text-indent:0px;\">") +
           content + QStringLiteral("</p>");
}

QString sizedSpan(const QString &text, int points)
{
    // The size is filled in before text is joined on, so a %1 inside text is left alone.
    return QStringLiteral("<span style=\" font-size:%1pt;\">").arg(points) + text +
           QStringLiteral("</span>");
}

QString twoLineHead(const QString &hospital, const QString &title, int titlePoints)
{
    // The hospital line is 32 points in both kinds of two-line head; the title is 28 or 32.
    return headDocument(centredParagraph(sizedSpan(hospital, 32)) + QLatin1Char('\n') +
                        centredParagraph(sizedSpan(title, titlePoints)));
}

QString translated(const CaptionText &text)
{
    return translatedCaption(text.zh);
}

LanguageCaption caption(char category, const char *group, const char *key, const CaptionText &text)
{
    return {category, QLatin1String(group), QLatin1String(key), QString::fromUtf8(text.zh),
            QString::fromUtf8(text.en)};
}

} // namespace

QString translatedCaption(const char *zh)
{
    // When no translation is found, translate() returns the source text, so the caption falls back
    // to Chinese.
    return QCoreApplication::translate("QObject", zh);
}

QString audiometerHeadText(const QString &hospital, const QString &title)
{
    return twoLineHead(hospital, title, 28);
}

QString onidHeadText(const QString &hospital, const QString &title)
{
    return twoLineHead(hospital, title, 32);
}

QString oaeHeadText(const QString &title)
{
    // The span stays open to the paragraph's end, as the editor saved it.
    return headDocument(centredParagraph(
        QStringLiteral("<span style=\" font-family:'SimSun'; font-size:30pt; color:#000000;\">") +
        title));
}

QString defaultAudiometerHeadText()
{
    return audiometerHeadText(translated(kHospital), translated(kPureToneTitle));
}

QString defaultOnidHeadText()
{
    return onidHeadText(translated(kHospital), translatedCaption(kOnidTitle));
}

QString defaultOaeHeadText()
{
    return oaeHeadText(translated(kOaeTitle));
}

QString referenceOnlyCaption()
{
    return translated(kReferenceOnly);
}

QString testDoctorCaption()
{
    return translated(kTestDoctor);
}

QString doctorSignCaption()
{
    return translated(kDoctorSign);
}

QString testResultCaption()
{
    return translated(kTestResult);
}

QVector<LanguageCaption> languageCaptions()
{
    // Built by the same function as defaultAudiometerHeadText(), so when no translation applies,
    // that default equals zhHead character for character.
    const QString zhHead =
        audiometerHeadText(QString::fromUtf8(kHospital.zh), QString::fromUtf8(kPureToneTitle.zh));
    const QString enHead =
        audiometerHeadText(QString::fromUtf8(kHospital.en), QString::fromUtf8(kPureToneTitle.en));
    // The 'C' entries, whose head is the OAE one, have no TestResult_Rename, as that report has no
    // result line.
    return {
        {'A', QStringLiteral("Report_Head"), QStringLiteral("Text"), zhHead, enHead},
        caption('A', "Report_Info", "TextContent_Text", kReferenceOnly),
        caption('A', "Report_Info", "TestDoctor_Rename", kTestDoctor),
        caption('A', "Report_Info", "DoctorSign_Rename", kDoctorSign),
        caption('A', "Report_Info", "TestResult_Rename", kTestResult),
        {'C', QStringLiteral("Report_Head"), QStringLiteral("Text"),
         oaeHeadText(QString::fromUtf8(kOaeTitle.zh)),
         oaeHeadText(QString::fromUtf8(kOaeTitle.en))},
        caption('C', "Report_Info", "TextContent_Text", kReferenceOnly),
        caption('C', "Report_Info", "TestDoctor_Rename", kTestDoctor),
        caption('C', "Report_Info", "DoctorSign_Rename", kDoctorSign),
    };
}

QString subjectBlockFontFamily()
{
    // Font names are not translated: the family is the same in each language.
    return kFangSong;
}

QString infoBlockFontFamily()
{
    return kSimSun;
}

QString reportFontFamily(const QString &stored)
{
    // A stored value may spell the name as escapes in plain text: the 12 characters \x4eff\x5b8b,
    // backslashes included, are the code points of 仿宋, and \x5b8b\x4f53 those of 宋体. The match is
    // exact and case-sensitive, so any other value, an empty one too, comes back unchanged.
    if (stored == QLatin1String("\\x4eff\\x5b8b"))
        return kFangSong;
    if (stored == QLatin1String("\\x5b8b\\x4f53"))
        return kSimSun;
    return stored;
}
