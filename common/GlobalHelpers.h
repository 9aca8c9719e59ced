#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QDate;
class QLabel;
class QWidget;

// Dates and ages
int daysInMonth(int year, int month);
// The date a text gives in exactly the form (two digits for "MM", four for
// "yyyy", no sign, no blanks); invalid otherwise. Qt's own reading is
// lenient: it takes "+1980315" as "yyyyMMdd" for 15 March of the year 198.
QDate strictDate(const QString &text, const QString &format);
// A stored "yyyyMMdd" date (a birthday, the date an age is taken at), read
// strictly: a text that is not one counts as no date.
QDate dateFromKey(const QString &key);
// The "yyyyMMdd" text of a date; empty for no date.
QString dateKey(const QDate &date);

// An age in whole years, months and days; not valid when there is no
// birthday or the date lies before it.
struct AgeSpan {
    bool valid = false;
    int years = 0;
    int months = 0;
    int days = 0;
};
AgeSpan ageSpan(const QDate &birth, const QDate &at);
// The units of an age text in the interface language ("岁", "月", "天").
struct AgeUnits {
    QString year;
    QString month;
    QString day;
    static AgeUnits translated();
};
// "21岁", "1岁2月", "11月26天", "0天"; empty when the age is not valid.
QString ageSpanText(const AgeSpan &age, const AgeUnits &units);
// Age of a "yyyyMMdd" birthday at a "yyyyMMdd" date (the program's today when
// the date is not valid): "21岁", "1岁2月", "11月26天", "0天". Empty when the
// birthday is not a date or lies after the date.
QString calcAgeText(const QString &birthday, const QString &date, int *years = nullptr,
                    int *months = nullptr, int *days = nullptr);

// Device serial numbers: eight characters are an audiometer's, any other
// serial begins with its category letter.
char categoryFromSN(const QString &sn);
char modelDigitFromSN(const QString &sn);
QString deviceModelName(const QString &sn);
QString deviceModelNameOf(char category, char modelDigit);
QString productionDateFromSN(const QString &sn);

// Files, paths and lists
QString categoryIniPath(char category);
QString filterSuffix(const QString &filter);
// The file name the operator gave, with the chosen filter's suffix added when
// it ends in none of the offered ones: file dialogs add none, and the writers
// choose what to write by the suffix.
QString withFilterSuffix(const QString &path, const QString &filter,
                         const QStringList &offeredFilters);
QString reportFileSuffix(int fileType);
QString sanitizeFileName(const QString &name);
QStringList exportFilterList();
QStringList reportFileFieldLabels();

// Keys
QString intPairKey(int a, int b);
QString uploadCfgKey(char category, int reportIndex);

// Texts
QString joinFullName(const QString &familyName, const QString &givenName);
QString decodeAsGB18030(const QString &text);
QByteArray hl7Segment(const QString &segment);
// A new random id of 32 lower-case hexadecimal digits (a UUID without braces
// and hyphens): subject ids and the names of copied head pictures. Never one
// that the database engine reads as a number (see idReadsAsNumber).
QString newUuidText();
// The same from the given draws, the first whose text does not read as a
// number (a seam for tests).
QString newUuidText(const std::function<QUuid()> &draw);
// Whether the engine stores an id of hexadecimal digits as a number in a
// column of numeric affinity (TSubjectInfo.SubjectId is declared STRING):
// decimal digits alone, or decimal digits on both sides of a single "e",
// become an integer or a real (rounded, or infinite), and two ids can meet.
bool idReadsAsNumber(const QString &id);

// Widgets
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);
// Shows the start of text that a label shows (shownStart) as typed, cut to
// the label's width with "…"; a cut one stands in the tool tip as far as
// plainToolTip shows it. text becomes what the label shows.
void setElidedText(QLabel *label, QString &text);
// The same for a room of width pixels instead of the label's own width.
void setElidedText(QLabel *label, QString &text, int width);
// A page's title in a room of width pixels: the subject's name, cut with
// "…" where the room needs it, then the words that stay whole (the page's
// kind and state). A cut name stands in the tool tip as plainToolTip shows it.
void setNamedTitle(QLabel *label, const QString &name, const QString &after, int width);
// A tool tip that shows the start of the text that a tool tip shows
// (shownStart), as typed: plain text, or escaped where Qt would read it as
// markup (a tool tip has no format of its own).
QString plainToolTip(const QString &text);
// Shows the texts of the labels as typed, never as markup (subject values
// come from operators and hospital systems).
void showAsTyped(std::initializer_list<QLabel *> labels);
