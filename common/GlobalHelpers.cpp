/*
 * Holds small conversions for dates and ages, device serial numbers, file names, keys and label
 * texts. An age takes one path: calcAgeText reads both dates with dateFromKey, ageSpan does the
 * calendar arithmetic and ageSpanText words the result. The label functions shorten a text with
 * shownStart before they measure it. Shared state comes in only through AppGlobals: the current
 * date, the config folder and the language.
 */
#include "common/GlobalHelpers.h"

#include "common/AppGlobals.h"
#include "common/TextLayout.h"

#include <QDate>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QObject>
#include <QRegularExpression>
#include <QStyle>
#include <QTextCodec>
#include <QTextDocument>
#include <QUuid>

int daysInMonth(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range counts 30 days; the check also keeps the table lookup within its
    // bounds.
    if (month < 1 || month > 12)
        return 30;
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap)
        return 29;
    return lengths[month - 1];
}

namespace {

// The number the ASCII digits at [from, from + count) give; -1 when one of
// them is not an ASCII digit.
int digitsAt(const QString &text, int from, int count)
{
    // The caller makes sure that from + count lies within the text; readStoredDate does so by its
    // size checks.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The stored forms "yyyyMMdd" and "yyyy-MM-dd" with a four-digit year read
// without Qt's date parser: it goes through the local time zone (a look at
// the time-zone file each call), which a statistic over many tests feels.
// Anything else takes the general way; the result is the same either way.
bool readStoredDate(const QString &text, const QString &format, QDate *date)
{
    const bool compact = format == QLatin1String("yyyyMMdd") && text.size() == 8;
    const bool dashed = format == QLatin1String("yyyy-MM-dd") && text.size() == 10
                        && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-');
    if (!compact && !dashed)
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, compact ? 4 : 5, 2);
    const int day = digitsAt(text, compact ? 6 : 8, 2);
    // Only the form is judged here. "20230230" still returns true, with an invalid QDate that
    // strictDate hands on as no date, while a year below 1000 goes to the general way.
    if (year < 1000 || month < 0 || day < 0)
        return false;
    *date = QDate(year, month, day);
    return true;
}

} // namespace

QDate strictDate(const QString &text, const QString &format)
{
    QDate date;
    if (readStoredDate(text, format, &date))
        return date;
    date = QDate::fromString(text, format);
    // Writing the date out again exposes a lenient reading: the year 198 comes back as "0198",
    // which differs from the "+198" that was read.
    return date.isValid() && date.toString(format) == text ? date : QDate();
}

QString dateKey(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The arithmetic below pads nothing, so it suits four-digit years only.
    if (date.year() < 1000 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyyMMdd"));
    // 2 August 2021 gives (2021 * 100 + 8) * 100 + 2 = 20210802.
    const int number = (date.year() * 100 + date.month()) * 100 + date.day();
    return QString::number(number);
}

QDate dateFromKey(const QString &key)
{
    return strictDate(key, QStringLiteral("yyyyMMdd"));
}

AgeSpan ageSpan(const QDate &birth, const QDate &at)
{
    AgeSpan age;
    if (!birth.isValid())
        return age;
    // A null date has year 0 and so ends in the check below.
    const int by = birth.year(), bm = birth.month(), bd = birth.day();
    const int y = at.isValid() ? at.year() : 0;
    const int m = at.month(), d = at.day();
    // A date before the birthday has no age, also within the birthday's year.
    if (y < by || (at.isValid() && at < birth))
        return age;

    age.valid = true;
    age.years = y - by;
    // The year counts as complete on the birthday itself, not the day after.
    if ((m < bm || (m == bm && d < bd)) && age.years > 0)
        --age.years;
    // When the day of the birth month is not reached yet, the days are filled up with the length
    // of the birth month. Born 20 January 2000, on 5 March 2021: 31 - 20 + 5 = 16 days.
    age.days = d >= bd ? d - bd : daysInMonth(by, bm) - bd + d;
    // An incomplete month is taken off here. The same example gives 3 - 1 - 1 = 1 month. In the
    // birth month but before the day, the result is 11, matching the year taken off above.
    if (d >= bd)
        age.months = m >= bm ? m - bm : m - bm + 12;
    else
        age.months = m > bm ? m - bm - 1 : m - bm + 11;
    return age;
}

AgeUnits AgeUnits::translated()
{
    return {QObject::tr("岁"), QObject::tr("月"), QObject::tr("天")};
}

QString ageSpanText(const AgeSpan &age, const AgeUnits &units)
{
    if (!age.valid)
        return QString();
    const auto part = [](int value, const QString &unit) {
        return value >= 1 ? QString::number(value) + unit : QString();
    };
    const QString yearPart = part(age.years, units.year);
    const QString monthPart = part(age.months, units.month);
    const QString dayPart = part(age.days, units.day);
    // All three are zero only on the day of birth, which still needs a text.
    if (yearPart.isEmpty() && monthPart.isEmpty() && dayPart.isEmpty())
        return QStringLiteral("0") + units.day;
    // The older the subject, the coarser the text: years alone from 3 on, years and months from 1
    // on, months and days below that. Parts that are zero are left out, so 2 years and 0 months
    // reads "2岁".
    if (age.years >= 3)
        return yearPart;
    if (age.years >= 1)
        return yearPart + monthPart;
    return monthPart + dayPart;
}

QString calcAgeText(const QString &birthday, const QString &date, int *years, int *months,
                    int *days)
{
    const QDate birth = dateFromKey(birthday);
    if (!birth.isValid())
        return QString();
    QDate at = dateFromKey(date);
    // Should the program's date be invalid too, ageSpan finds no valid age and the text is empty.
    if (!at.isValid())
        at = AppGlobals::currentDate;
    const AgeSpan age = ageSpan(birth, at);
    if (!age.valid)
        return QString();
    // The numbers are written only on success. After an empty result they hold what the caller put
    // there.
    if (years)
        *years = age.years;
    if (months)
        *months = age.months;
    if (days)
        *days = age.days;
    return ageSpanText(age, AgeUnits::translated());
}

namespace {

char latin1At(const QString &text, int index)
{
    const QChar c = text.at(index);
    // A character outside Latin-1 gives 0, the value for no category or digit, instead of being
    // cut to some other letter.
    return c.unicode() < 256 ? char(c.unicode()) : char(0);
}

} // namespace

char categoryFromSN(const QString &sn)
{
    if (sn.isEmpty())
        return 0;
    // The length decides before the letter does: an eight-character serial that begins with "C" is
    // still an audiometer's. The functions below test in the same order and must stay in step.
    if (sn.size() == 8)
        return 'A';
    return latin1At(sn, 0);
}

char modelDigitFromSN(const QString &sn)
{
    if (sn.isEmpty())
        return 0;
    // The model digit is the third character of an audiometer's serial and the second of any
    // other.
    if (sn.size() == 8)
        return latin1At(sn, 2);
    return sn.size() > 1 ? latin1At(sn, 1) : char(0);
}

QString deviceModelName(const QString &sn)
{
    if (sn.size() == 8)
        return QStringLiteral("ZR77") + sn.at(2);
    // A screener serial too short to carry its model digit still names the
    // screener family.
    if (sn.startsWith(QLatin1Char('C')))
        return QStringLiteral("KQ5") + sn.mid(1, 1);
    return QObject::tr("未知设备");
}

QString deviceModelNameOf(char category, char modelDigit)
{
    if (category == 'A')
        return QStringLiteral("ZR77") + QLatin1Char(modelDigit);
    if (category == 'C')
        return QStringLiteral("KQ5") + QLatin1Char(modelDigit);
    return QObject::tr("未知设备");
}

QString productionDateFromSN(const QString &sn)
{
    const QString pattern = QStringLiteral("20%1-%2");
    // In "UH312345", U is 85 - 64 = 21 and H is 72 - 64 = 8, which gives "2021-08". Other serials
    // carry the year and month as digits from the third character on, so "C52108001" gives the
    // same.
    if (sn.size() == 8) {
        // Letters A to Z stand for 1 to 26.
        const int year = sn.at(0).unicode() - 64;
        const int month = sn.at(1).unicode() - 64;
        return pattern.arg(year, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    }
    return pattern.arg(sn.mid(2, 2), sn.mid(4, 2));
}

QString categoryIniPath(char category)
{
    switch (category) {
    case 'A':
        return QDir(AppGlobals::configDir).filePath(QStringLiteral("audiometer.ini"));
    case 'C':
        return QDir(AppGlobals::configDir).filePath(QStringLiteral("oae.ini"));
    // Category 0, no device, ends here too, so callers have to expect an empty path.
    default:
        return QString();
    }
}

QString filterSuffix(const QString &filter)
{
    const int star = filter.indexOf(QLatin1Char('*'));
    // Four characters are the dot and three letters: "PDF (*.pdf)" gives ".pdf". A filter without
    // a star is taken to begin with the suffix itself.
    return (star < 0 ? filter.left(4) : filter.mid(star + 1, 4)).toLower();
}

QString withFilterSuffix(const QString &path, const QString &filter,
                         const QStringList &offeredFilters)
{
    const QString suffix = filterSuffix(filter);
    // A filter such as "All files (*)" yields ")", which is no suffix, so the path stays as given.
    if (path.isEmpty() || !suffix.startsWith(QLatin1Char('.')))
        return path;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Any offered suffix is accepted, not just the chosen one: with the PDF filter "a.xml" stays
    // "a.xml", but "report.v2" becomes "report.v2.pdf".
    for (const QString &offered : offeredFilters + QStringList{filter}) {
        const QString known = filterSuffix(offered);
        if (known.startsWith(QLatin1Char('.')) && name.endsWith(known, Qt::CaseInsensitive))
            return path;
    }
    return path + suffix;
}

QString reportFileSuffix(int fileType)
{
    switch (fileType) {
    case 0:
        return QStringLiteral(".pdf");
    case 1:
    case 2:
        return QStringLiteral(".jpg");
    case 3:
    case 4:
        return QStringLiteral(".xml");
    default:
        return QString();
    }
}

QString sanitizeFileName(const QString &name)
{
    // Path separators and the characters Windows forbids, plus control
    // characters, which no file name should carry.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>\\x00-\\x1f\\x7f]"));
    QString clean = name;
    // Different names can become equal here, as "a:b" and "a?b" both give "a_b"; callers that
    // write several files must keep them apart, as BatchReportFiles does. An empty name stays
    // empty.
    clean.replace(forbidden, QStringLiteral("_"));
    // These two pass the pattern but name folders.
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("_");
    return clean;
}

QStringList exportFilterList()
{
    return {QStringLiteral("PDF (*.pdf)"), QStringLiteral("JPEG (*.jpg)"),
            QStringLiteral("XML (*.xml)")};
}

QStringList reportFileFieldLabels()
{
    return {QObject::tr("测试时间"), QObject::tr("测试编号"), QObject::tr("受试者ID"),
            QObject::tr("姓名"),     QObject::tr("性别"),     QObject::tr("年龄"),
            QObject::tr("出生日期"), QObject::tr("测试设备"), QObject::tr("设备序列号"),
            QObject::tr("测试医师")};
}

QString intPairKey(int a, int b)
{
    // The blank keeps the pairs distinct: (1, 23) gives "1 23" and (12, 3) gives "12 3".
    return QString::number(a) + QLatin1Char(' ') + QString::number(b);
}

QString uploadCfgKey(char category, int reportIndex)
{
    return QStringLiteral("%1_%2").arg(QLatin1Char(category)).arg(reportIndex);
}

QString joinFullName(const QString &familyName, const QString &givenName)
{
    // The family name comes first and without a blank in Chinese. A language other than "zh" and
    // "en" gives an empty name.
    if (AppGlobals::language == QLatin1String("zh"))
        return familyName + givenName;
    if (AppGlobals::isEnglish())
        return givenName + QLatin1Char(' ') + familyName;
    return QString();
}

QString decodeAsGB18030(const QString &text)
{
    // Takes the UTF-8 bytes of the text and reads them as GB18030. ASCII text comes out unchanged,
    // and so does any text when Qt has no such codec.
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec ? codec->toUnicode(text.toUtf8()) : text;
}

QByteArray hl7Segment(const QString &segment)
{
    // HL7 ends each segment with a carriage return, so the text itself must not contain one.
    return segment.toUtf8() + '\r';
}

QString newUuidText()
{
    return newUuidText(&QUuid::createUuid);
}

QString newUuidText(const std::function<QUuid()> &draw)
{
    // About 1.4 draws in a million read as a number; a new draw keeps the
    // ids uniform over those that do not.
    while (true) {
        const QString id = draw().toString(QUuid::Id128);
        if (!idReadsAsNumber(id))
            return id;
    }
}

bool idReadsAsNumber(const QString &id)
{
    // "1e5" and "10e4" both match and would both be stored as 100000. "1e5e2" or "12a4" does not
    // match.
    static const QRegularExpression number(QStringLiteral("^[0-9]+([eE][0-9]+)?$"));
    return number.match(id).hasMatch();
}

void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (!widget)
        return;
    widget->setProperty(name, value);
    // Qt does not apply style-sheet rules again when a property they select on changes; taking the
    // style off and putting it on makes it do so.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString plainToolTip(const QString &text)
{
    // Shortened before escaping, since a cut afterwards could split an entity such as "&lt;".
    const QString shown = shownStart(text);
    // A tool tip has no format of its own: Qt lays out as markup whatever
    // looks like it, so only such a text goes escaped, to read as typed.
    if (!Qt::mightBeRichText(shown))
        return shown;
    // pre-wrap keeps the line breaks and runs of blanks that markup would otherwise fold into one.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(shown.toHtmlEscaped());
}

void showAsTyped(std::initializer_list<QLabel *> labels)
{
    for (QLabel *label : labels) {
        if (label)
            label->setTextFormat(Qt::PlainText);
    }
}

void setNamedTitle(QLabel *label, const QString &name, const QString &after, int width)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(label->font());
    const QString start = shownStart(name);
    // The room left for the name is what the whole words in after do not need; qMax keeps it from
    // going negative in a narrow title.
    const QString shown = metrics.elidedText(start, Qt::ElideRight,
                                             qMax(0, width - metrics.horizontalAdvance(after)));
    label->setText(shown + after);
    // Compared with the full name, so that a name shortened by shownStart alone gets its tool tip
    // as well.
    label->setToolTip(shown == name ? QString() : plainToolTip(name));
}

void setElidedText(QLabel *label, QString &text)
{
    // Uses the width the label has now, so the call belongs after the layout and has to be
    // repeated when the label is resized.
    if (label)
        setElidedText(label, text, label->width());
}

void setElidedText(QLabel *label, QString &text, int width)
{
    if (!label)
        return;
    // text is overwritten with the shortened form. A caller that will set it again for a wider
    // label must keep the full text elsewhere.
    text = shownStart(text);
    label->setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(text) > width) {
        // Set before text is cut, or the tool tip would show the cut form.
        label->setToolTip(plainToolTip(text));
        text = metrics.elidedText(text, Qt::ElideRight, width);
    } else {
        // A label used again must not keep the tool tip of its previous text.
        label->setToolTip(QString());
    }
    label->setText(text);
}
