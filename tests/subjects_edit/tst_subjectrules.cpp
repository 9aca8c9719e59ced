#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "storage/LocalDatabase.h"
#include "subjects/SubjectAge.h"
#include "subjects/SubjectFieldRules.h"
#include "subjects/SubjectInputCheck.h"
#include "subjects/ScannerInput.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QtTest>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(SubjectField)
Q_DECLARE_METATYPE(SubjectInputFault)
Q_DECLARE_METATYPE(AgeParts)

// The editor's input rules, the age and birthday arithmetic, the checks
// before saving and the subject statements, without a window.
class TestSubjectRules : public QObject {
    Q_OBJECT

private slots:
    void fieldRules_data();
    void fieldRules();
    void phoneRuleAnswersLongRefusedTextAtOnce();
    void birthdayFromAge_data();
    void birthdayFromAge();
    void visibleAgeParts_data();
    void visibleAgeParts();
    void inputCheck_data();
    void inputCheck();
    void insertStoresEveryFieldExactly_data();
    void insertStoresEveryFieldExactly();
    void anyStoredRowTakesTheNumber();
    void updateKeepsCreationTime();
    void scannerInput_data();
    void scannerInput();
    void repeatedKeys_data();
    void repeatedKeys();
    void keyTimeStamps_data();
    void keyTimeStamps();
    void heldUpScans_data();
    void heldUpScans();
    void repeatInterval_data();
    void repeatInterval();
    void heldUpServerRepeatsTwice_data();
    void heldUpServerRepeatsTwice();
    void serverTellsRepeats_data();
    void serverTellsRepeats();
    void guessedHoldLastsUntilTheOperator_data();
    void guessedHoldLastsUntilTheOperator();
    void scanHeldUpAnywhere_data();
    void scanHeldUpAnywhere();
    void scanHeldUpAfterItsFirstKeys_data();
    void scanHeldUpAfterItsFirstKeys();
    void ordinaryKeysEitherWay_data();
    void ordinaryKeysEitherWay();
};

void TestSubjectRules::fieldRules_data()
{
    QTest::addColumn<SubjectField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("number letters digits") << SubjectField::Number << "AB12_x+-" << true;
    QTest::newRow("number chinese letters") << SubjectField::Number << "门诊123" << true;
    QTest::newRow("number blank") << SubjectField::Number << "12 3" << false;
    QTest::newRow("number quote") << SubjectField::Number << "12'3" << false;
    QTest::newRow("number slash") << SubjectField::Number << "12/3" << false;
    QTest::newRow("number percent") << SubjectField::Number << "12%" << false;
    QTest::newRow("number empty") << SubjectField::Number << "" << false;
    QTest::newRow("name plain") << SubjectField::Name << "小明 <b>x</b> 50%" << true;
    QTest::newRow("name single quote") << SubjectField::Name << "O'Brien" << false;
    QTest::newRow("name double quote") << SubjectField::LastName << "a\"b" << false;
    QTest::newRow("address emoji") << SubjectField::Address << "路 😀 1号" << true;
    QTest::newRow("allergy quote") << SubjectField::Allergy << "'" << false;
    QTest::newRow("phone digits signs") << SubjectField::Phone << "+86-10_1234" << true;
    QTest::newRow("phone letter") << SubjectField::Phone << "1380013800a" << false;
    QTest::newRow("phone blank") << SubjectField::Phone << "138 0013" << false;
    QTest::newRow("identity 15") << SubjectField::Identity << "110101800101123" << true;
    QTest::newRow("identity 18") << SubjectField::Identity << "110101198001011234" << true;
    QTest::newRow("identity 17 and x") << SubjectField::Identity << "11010119800101123x" << true;
    QTest::newRow("identity 17 and X") << SubjectField::Identity << "11010119800101123X" << true;
    QTest::newRow("identity 16") << SubjectField::Identity << "1101011980010112" << false;
    QTest::newRow("identity 18 with y") << SubjectField::Identity << "11010119800101123y" << false;
    QTest::newRow("identity x inside") << SubjectField::Identity << "1101011980x101123" << false;
    QTest::newRow("years 0") << SubjectField::AgeYears << "0" << true;
    QTest::newRow("years 999") << SubjectField::AgeYears << "999" << true;
    QTest::newRow("years 1000") << SubjectField::AgeYears << "1000" << false;
    QTest::newRow("years minus") << SubjectField::AgeYears << "-1" << false;
    QTest::newRow("months 11") << SubjectField::AgeMonths << "11" << true;
    QTest::newRow("months 12") << SubjectField::AgeMonths << "12" << false;
    QTest::newRow("days 31") << SubjectField::AgeDays << "31" << true;
    QTest::newRow("days 32") << SubjectField::AgeDays << "32" << false;
    QTest::newRow("days 09") << SubjectField::AgeDays << "09" << false;
}

void TestSubjectRules::fieldRules()
{
    QFETCH(SubjectField, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isAcceptedSubjectText(field, text), accepted);

    // The validator the editor puts on the field agrees with the rule.
    QRegularExpressionValidator validator(subjectFieldRule(field));
    int pos = 0;
    QString input = text;
    QCOMPARE(validator.validate(input, pos) == QValidator::Acceptable, accepted);
}

void TestSubjectRules::phoneRuleAnswersLongRefusedTextAtOnce()
{
    // A refused phone number of some length must not make the matcher
    // backtrack through every way of splitting it.
    const QString text = QString(5000, QLatin1Char('1')) + QLatin1Char('a');
    QRegularExpressionValidator validator(subjectFieldRule(SubjectField::Phone));
    int pos = 0;
    QString input = text;
    QVERIFY(validator.validate(input, pos) != QValidator::Acceptable);
    QVERIFY(!isAcceptedSubjectText(SubjectField::Phone, text));
}

void TestSubjectRules::birthdayFromAge_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("birthday");

    QTest::newRow("five years: 1 January") << 5 << 0 << 0 << QDate(2021, 8, 2) << QDate(2016, 1, 1);
    QTest::newRow("three years ignore months")
        << 3 << 7 << 9 << QDate(2021, 8, 2) << QDate(2018, 1, 1);
    QTest::newRow("1 year 2 months 3 days")
        << 1 << 2 << 3 << QDate(2021, 8, 2) << QDate(2020, 5, 30);
    QTest::newRow("two years exactly") << 2 << 0 << 0 << QDate(2021, 8, 2) << QDate(2019, 8, 2);
    QTest::newRow("days only") << 0 << 0 << 10 << QDate(2021, 3, 5) << QDate(2021, 2, 23);
    QTest::newRow("month back from 31st")
        << 0 << 1 << 0 << QDate(2021, 3, 31) << QDate(2021, 2, 28);
    QTest::newRow("leap day a year back")
        << 1 << 0 << 0 << QDate(2024, 2, 29) << QDate(2023, 2, 28);
    QTest::newRow("nothing: today") << 0 << 0 << 0 << QDate(2021, 8, 2) << QDate(2021, 8, 2);
}

void TestSubjectRules::birthdayFromAge()
{
    QFETCH(int, years);
    QFETCH(int, months);
    QFETCH(int, days);
    QFETCH(QDate, today);
    QFETCH(QDate, birthday);
    QCOMPARE(::birthdayFromAge(years, months, days, today), birthday);
}

void TestSubjectRules::visibleAgeParts_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("years");
    QTest::addColumn<AgeParts>("parts");

    QTest::newRow("audiometer baby") << 'A' << 0 << AgeParts::Years;
    QTest::newRow("audiometer adult") << 'A' << 40 << AgeParts::Years;
    QTest::newRow("screener five") << 'C' << 5 << AgeParts::Years;
    QTest::newRow("screener three") << 'C' << 3 << AgeParts::Years;
    QTest::newRow("screener two") << 'C' << 2 << AgeParts::YearsMonths;
    QTest::newRow("screener one") << 'C' << 1 << AgeParts::YearsMonths;
    QTest::newRow("screener baby") << 'C' << 0 << AgeParts::YearsMonthsDays;
}

void TestSubjectRules::visibleAgeParts()
{
    QFETCH(char, category);
    QFETCH(int, years);
    QFETCH(AgeParts, parts);
    QCOMPARE(::visibleAgeParts(category, years), parts);
}

void TestSubjectRules::inputCheck_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<char>("category");
    QTest::addColumn<bool>("yearsEmpty");
    QTest::addColumn<SubjectInputFault>("fault");

    const QString adult = QStringLiteral("19800101");
    QTest::newRow("complete") << "1" << "张" << "三" << adult << 'A' << false
                              << SubjectInputFault::None;
    QTest::newRow("no number") << "" << "张" << "三" << adult << 'A' << false
                               << SubjectInputFault::EmptyNumber;
    QTest::newRow("no family name") << "1" << "" << "三" << adult << 'A' << false
                                    << SubjectInputFault::EmptyLastName;
    QTest::newRow("no given name") << "1" << "张" << "" << adult << 'A' << false
                                   << SubjectInputFault::EmptyName;
    QTest::newRow("number checked first") << "" << "" << "" << "x" << 'A' << true
                                          << SubjectInputFault::EmptyNumber;
    QTest::newRow("no date") << "1" << "张" << "三" << "00000000" << 'C' << false
                             << SubjectInputFault::NoBirthday;
    QTest::newRow("audiometer without age") << "1" << "张" << "三" << adult << 'A' << true
                                            << SubjectInputFault::NoBirthday;
    QTest::newRow("audiometer born today") << "1" << "张" << "三" << "20210802" << 'A' << false
                                           << SubjectInputFault::NoBirthday;
    QTest::newRow("screener born today") << "1" << "张" << "三" << "20210802" << 'C' << true
                                         << SubjectInputFault::None;
    QTest::newRow("before 1900") << "1" << "张" << "三" << "18991231" << 'C' << false
                                 << SubjectInputFault::BirthdayTooEarly;
    QTest::newRow("1 January 1900") << "1" << "张" << "三" << "19000101" << 'C' << false
                                    << SubjectInputFault::None;
    QTest::newRow("after today") << "1" << "张" << "三" << "20210803" << 'C' << false
                                 << SubjectInputFault::BirthdayInFuture;
}

void TestSubjectRules::inputCheck()
{
    QFETCH(QString, number);
    QFETCH(QString, lastName);
    QFETCH(QString, name);
    QFETCH(QString, birthday);
    QFETCH(char, category);
    QFETCH(bool, yearsEmpty);
    QFETCH(SubjectInputFault, fault);

    SubjectInfo s;
    s.subjectNum = number;
    s.lastName = lastName;
    s.name = name;
    s.birthday = birthday;
    QCOMPARE(checkSubjectInput(s, category, yearsEmpty, QDate(2021, 8, 2)), fault);
    QCOMPARE(subjectInputFaultText(fault).isEmpty(), fault == SubjectInputFault::None);
}

void TestSubjectRules::insertStoresEveryFieldExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << "O'Brien \"Bob\"";
    QTest::newRow("percent and underscore") << "100% _x_";
    QTest::newRow("line breaks") << "line 1\nline 2\r\nline 3";
    QTest::newRow("markup") << "<b>x</b>";
    QTest::newRow("emoji") << "耳 👂🏽 😀";
    QTest::newRow("control characters") << QString::fromUtf8("a\x01\x07\x1b[0mb\tc");
    QTest::newRow("10,000 characters") << QString(10000, QChar(0x542C));
    QTest::newRow("statement text") << "x'); drop table TSubjectInfo; --";
}

void TestSubjectRules::insertStoresEveryFieldExactly()
{
    QFETCH(QString, text);
    TestStation station;
    SubjectInfo s;
    s.subjectNum = QStringLiteral("N1");
    s.lastName = text;
    s.name = text;
    s.setSex(false);
    s.birthday = QStringLiteral("19800101");
    s.phone = QStringLiteral("+86-1");
    s.addr = text;
    s.identity = QStringLiteral("110101198001011234");
    s.allergy = text;
    s.remark = text;
    QVERIFY(insertSubject(mainConnectionName(), s));
    QCOMPARE(s.subjectId.size(), 32);

    QList<QStringList> rows;
    QVERIFY(selectRows(mainConnectionName(),
                       QStringLiteral("select SubjectId,SubjectNum,LastName,Name,Sex,Birthday,"
                                      "Phone,Addr,Identity,Allergy,Remark from TSubjectInfo"),
                       11, rows));
    QCOMPARE(rows.size(), 1);
    const SubjectInfo back = SubjectInfo::fromRow(rows.first());
    QCOMPARE(back.subjectId, s.subjectId);
    QCOMPARE(back.lastName, text);
    QCOMPARE(back.name, text);
    QCOMPARE(back.addr, text);
    QCOMPARE(back.allergy, text);
    QCOMPARE(back.remark, text);
    QVERIFY(!back.isMale());
    QCOMPARE(station.value(QStringLiteral("select count(*) from TSubjectInfo where "
                                          "CreateDT is not null and ModifyDT is not null")),
             QStringLiteral("1"));
    QVERIFY(station.dbErrors.isEmpty());
}

void TestSubjectRules::anyStoredRowTakesTheNumber()
{
    TestStation station;
    // A subject stored without a given name (an import from elsewhere).
    QVERIFY(execSql(mainConnectionName(),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,Name) "
                                   "values('a1','N7','')")));
    bool taken = false;
    QVERIFY(subjectNumberTaken(mainConnectionName(), QStringLiteral("N7"), taken));
    QVERIFY(taken);
    QVERIFY(subjectNumberTaken(mainConnectionName(), QStringLiteral("N8"), taken));
    QVERIFY(!taken);
    // A number that would match everything as a pattern matches only itself.
    QVERIFY(subjectNumberTaken(mainConnectionName(), QStringLiteral("%"), taken));
    QVERIFY(!taken);
}

void TestSubjectRules::updateKeepsCreationTime()
{
    TestStation station;
    SubjectInfo s;
    s.subjectNum = QStringLiteral("U1");
    s.lastName = QStringLiteral("李");
    s.name = QStringLiteral("四");
    s.birthday = QStringLiteral("19900505");
    QVERIFY(insertSubject(mainConnectionName(), s, QStringLiteral("2020-01-02 03:04:05")));
    QVERIFY(subjectStored(mainConnectionName(), s.subjectId));
    QVERIFY(!subjectStored(mainConnectionName(), QStringLiteral("nothere")));

    s.subjectNum = QStringLiteral("U2");
    s.remark = QStringLiteral("改'过");
    QVERIFY(updateSubject(mainConnectionName(), s));
    QCOMPARE(station.value(QStringLiteral("select SubjectNum||'|'||Remark||'|'||CreateDT from "
                                          "TSubjectInfo where SubjectId=?"),
                           {s.subjectId}),
             QStringLiteral("U2|改'过|2020-01-02 03:04:05"));
}

// Keys by name, with the texts an X server gives them; a single character
// is typed as is, a name ending in "*" is a press Qt flags as auto-repeated,
// one ending in "^" the key's release, and one ending in "@0" carries no
// time stamp; one ending in "~" reaches the rule only once its gap has
// passed on the station's clock too (a person's pause, not only a stamp's).
// "Leave" is the field left, or the time for a held key to repeat passed.
// A key's time stamp follows
// the one before by what its name adds after "+" (3 ms, a scanner's pace,
// when nothing is added), or lies behind it by what it adds after "-".
static QStringList keysThenReturn(const QString &code, int gapMs, bool doublesFlagged = false)
{
    QStringList keys;
    QChar before;
    for (const QChar c : QString(code + QLatin1Char('\r'))) {
        const QString name = c == QLatin1Char('\r') ? QStringLiteral("Return") : QString(c);
        const QString flag = doublesFlagged && c == before ? QStringLiteral("*") : QString();
        keys << name + flag + QStringLiteral("+%1").arg(gapMs);
        before = c;
    }
    return keys;
}

// A scanner's code and Return, a key every gapMs; each capital comes with a
// Shift pressed in the same report, which the X server stamps alike.
static QStringList shiftedKeysThenReturn(const QString &code, int gapMs)
{
    QStringList keys;
    for (const QString &key : keysThenReturn(code, gapMs)) {
        if (key.at(0).isUpper() && !key.startsWith(QLatin1String("Return"))) {
            keys << QStringLiteral("Shift+%1").arg(gapMs) << key.left(1) + QStringLiteral("+0");
        } else {
            keys << key;
        }
    }
    return keys;
}

namespace {

std::unique_ptr<QKeyEvent> namedKey(const QString &name, bool autoRepeated)
{
    static const struct {
        const char *name;
        Qt::Key key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
    } kKeys[] = {
        {"Return", Qt::Key_Return, "\r", Qt::NoModifier},
        {"Shift", Qt::Key_Shift, "", Qt::NoModifier},
        {"Ctrl+A", Qt::Key_A, "\x01", Qt::ControlModifier},
        {"Ctrl+a", Qt::Key_A, "a", Qt::ControlModifier},
        {"BackSpace", Qt::Key_Backspace, "\b", Qt::NoModifier},
        {"Delete", Qt::Key_Delete, "\x7f", Qt::NoModifier},
        {"Escape", Qt::Key_Escape, "\x1b", Qt::NoModifier},
    };
    for (const auto &k : kKeys) {
        if (name == QLatin1String(k.name))
            return std::make_unique<QKeyEvent>(QEvent::KeyPress, k.key, k.modifiers,
                                               QString::fromLatin1(k.text), autoRepeated);
    }
    const QChar c = name.at(0);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, c.toUpper().unicode(),
                                       c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, name,
                                       autoRepeated);
}

// What the keys did to a field: the characters it kept (less one for each
// BackSpace it saw), the scanned codes, the presses kept from it, and
// whether the rule vouches for the field's text at the end.
struct TypedKeys {
    QString field;
    QString scanned;
    int swallowedKeys = 0;
    int swallowedReturns = 0;
    bool vouched = true;
};

// What an X server that sends repeats apart tells of each press: a press of
// a key still down (no release since its press) is a repeat.
class ServerWord {
public:
    KeyPressKind press(int key)
    {
        const bool repeat = down.contains(key);
        down.insert(key);
        return repeat ? KeyPressKind::Repeated : KeyPressKind::Pressed;
    }
    void release(int key) { down.remove(key); }

private:
    QSet<int> down;
};

// A field fed key events one at a time, and what the rule made of them.
// The keyboard repeats a held key repeatDelayMs after its press, then every
// repeatIntervalMs. With serverTells, the keys are those of an X server that
// sends repeats apart, and each press comes with its word.
class KeyedField {
public:
    KeyedField(int repeatDelayMs, int repeatIntervalMs, bool serverTells)
        : serverTells(serverTells),
          scanner([repeatDelayMs](quint32) { return repeatDelayMs; },
                  [repeatIntervalMs] { return repeatIntervalMs; })
    {
    }

    void press(const QKeyEvent &event)
    {
        const KeyPressKind kind =
            serverTells ? server.press(event.key()) : KeyPressKind::Unknown;
        const ScannerInput::Outcome outcome = scanner.keyPress(&event, sofar.field, kind);
        const bool swallowed = outcome.swallow;
        const QString code = outcome.scanned;
        sofar.field += outcome.givenBack;
        sofar.scanned += code;
        if (event.key() == Qt::Key_Return) {
            sofar.swallowedReturns += swallowed ? 1 : 0;
            return;
        }
        if (!code.isEmpty())
            QTest::qFail("a code without Return", __FILE__, __LINE__);
        if (swallowed) {
            ++sofar.swallowedKeys;
        } else if (event.key() == Qt::Key_Backspace) {
            sofar.field.chop(1);
        } else if (!(event.modifiers() & Qt::ControlModifier) && !event.text().isEmpty()
                   && event.text().at(0).isPrint()) {
            sofar.field += event.text();
        }
    }

    void release(const QKeyEvent &press)
    {
        QKeyEvent release(QEvent::KeyRelease, press.key(), press.modifiers(), press.text());
        release.setTimestamp(press.timestamp());
        scanner.keyRelease(&release);
        server.release(press.key());
    }

    // The field left, or the time for a held key to repeat passed.
    void leave() { sofar.field += scanner.settle(); }

    TypedKeys typed() const
    {
        TypedKeys result = sofar;
        result.vouched = scanner.vouchesForText();
        return result;
    }

private:
    const bool serverTells;
    ServerWord server;
    ScannerInput scanner;
    TypedKeys sofar;
};

// The first key is stamped firstAt; the stamps are the X server's, 32 bits
// that wrap. The field takes its first key runningMs after it was made.
TypedKeys typeKeys(const QStringList &keys, quint32 firstAt, int runningMs = 0,
                   int repeatDelayMs = KeyboardRepeat::kUnknown,
                   int repeatIntervalMs = KeyboardRepeat::kUnknown, bool serverTells = false)
{
    KeyedField field(repeatDelayMs, repeatIntervalMs, serverTells);
    QTest::qWait(runningMs);
    quint32 clock = firstAt;
    bool first = true;
    const QRegularExpression gapAtEnd(QStringLiteral("([+-])(\\d+)$"));
    for (QString name : keys) {
        const QRegularExpressionMatch gap = gapAtEnd.match(name);
        if (!first && !gap.hasMatch())
            clock += 3;
        else if (!first && gap.captured(1) == QLatin1String("+"))
            clock += gap.captured(2).toUInt();
        else if (!first)
            clock -= gap.captured(2).toUInt();
        first = false;
        name.chop(gap.capturedLength());
        if (name.size() > 1 && name.endsWith(QLatin1Char('~'))) {
            name.chop(1);
            QTest::qSleep(int(gap.captured(2).toUInt()));
        }
        const bool unstamped = name.size() > 2 && name.endsWith(QLatin1String("@0"));
        if (unstamped)
            name.chop(2);
        const bool released = name.size() > 1 && name.endsWith(QLatin1Char('^'));
        if (released)
            name.chop(1);
        const bool flagged = name.size() > 1 && name.endsWith(QLatin1Char('*'));
        if (flagged)
            name.chop(1);
        if (name == QLatin1String("Leave")) {
            field.leave();
            continue;
        }
        const std::unique_ptr<QKeyEvent> event = namedKey(name, flagged);
        event->setTimestamp(unstamped ? 0 : clock);
        if (released)
            field.release(*event);
        else
            field.press(*event);
    }
    return field.typed();
}

} // namespace

void TestSubjectRules::scannerInput_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("scanned");
    // The Return of a scan is the scanner's; so is one ending keys that
    // came at a scanner's pace, which then does nothing. A person's reaches
    // the field.
    QTest::addColumn<bool>("returnActs");
    const QString none;
    QTest::newRow("code and Return") << QStringList{"S", "1", "2", "Return"} << "S12" << false;
    QTest::newRow("capital after Shift")
        << QStringList{"Shift", "A", "7", "Shift", "B", "Return"} << "A7B" << false;
    QTest::newRow("two characters") << QStringList{"S", "1", "Return"} << none << true;
    QTest::newRow("Return alone") << QStringList{"Return"} << none << true;
    QTest::newRow("Ctrl+A BackSpace Return")
        << QStringList{"Ctrl+A", "BackSpace", "Return"} << none << true;
    QTest::newRow("Ctrl+A with a letter's text") << QStringList{"Ctrl+a", "Return"} << none << true;
    QTest::newRow("Delete") << QStringList{"Delete", "Return"} << none << true;
    QTest::newRow("Escape") << QStringList{"Escape", "Return"} << none << true;
    QTest::newRow("edited burst") << QStringList{"a", "b", "BackSpace", "c", "Return"} << none
                                  << true;
    // A scanner never stops in a code: a Return after a pause over 300 ms
    // that follows a scan's keys is the scan's, held up.
    QTest::newRow("Return after a pause of 301 ms")
        << QStringList{"a", "b", "c", "Return+301"} << none << false;
    QTest::newRow("scan after an edit and a pause")
        << QStringList{"BackSpace", "9+301", "8", "7", "Return"} << "987" << false;
    QTest::newRow("scan once BackSpace emptied the field")
        << QStringList{"a+200", "BackSpace+200", "9+10", "8", "7", "Return"} << "987" << false;
    QTest::newRow("scanner, 3 ms a key")
        << QStringList{"S+3", "1+3", "0+3", "0+3", "1+3", "Return+3"} << "S1001" << false;
    QTest::newRow("scanner, 49 ms a key")
        << QStringList{"A", "B+49", "C+49", "Return+49"} << "ABC" << false;
    QTest::newRow("scanner, 16 keys at 25 ms")
        << keysThenReturn(QStringLiteral("L202612010930001"), 25) << "L202612010930001" << false;
    QTest::newRow("scanner, 40 keys at 40 ms, 1.6 s")
        << keysThenReturn(QString(40, QLatin1Char('7')), 40) << QString(40, QLatin1Char('7'))
        << false;
    // A Return ending keys that came at a scanner's pace is the scanner's,
    // also where a gap, a pause or a person's keys leave no code to vouch
    // for: it does nothing.
    QTest::newRow("5 ms a key, the fifth 60 ms late")
        << QStringList{"S+5", "1+5", "0+5", "0+5", "1+60", "2+5", "3+5", "Return+5"} << none
        << false;
    QTest::newRow("fast typist") << QStringList{"S",     "1+120", "0+120",
                                                "0+120", "1+150", "Return+30"}
                                 << none << true;
    QTest::newRow("50 ms a key") << QStringList{"A", "B+50", "C+50", "Return+50"} << none << true;
    QTest::newRow("Return 50 ms after a scanner's keys")
        << QStringList{"A", "B", "C", "Return+50"} << none << false;
    QTest::newRow("two keys rolled with Return")
        << QStringList{"S+200", "1+200", "0+200", "0+200", "1+200", "2+10", "Return+10"} << none
        << true;
    QTest::newRow("Return after a pause")
        << QStringList{"A", "B", "C", "D", "Return+60"} << none << false;
    QTest::newRow("a person's keys and then a scanner's")
        << QStringList{"S+150", "9+150", "H+150", "1", "2", "3", "Return"} << none << false;
    QTest::newRow("a scan 300 ms after a person's keys")
        << QStringList{"S+150", "9+150", "1+300", "2", "3", "Return"} << none << false;
    // A pause after a character cannot be told from a scan held up there:
    // the keys after it are no scan, however long the pause.
    QTest::newRow("a scan 301 ms after a person's keys")
        << QStringList{"S+150", "9+150", "1+301", "2", "3", "Return"} << none << false;
    QTest::newRow("person's key after a scan's keys")
        << QStringList{"H", "1", "2", "3+100", "Return"} << none << false;
    // Shift takes no part in the pace; keys at one stamp are a scanner's.
    QTest::newRow("ZY2026A001 at 25 ms, Shift at one stamp with its capital")
        << shiftedKeysThenReturn(QStringLiteral("ZY2026A001"), 25) << "ZY2026A001" << false;
    QTest::newRow("2026A0001 at 25 ms, Shift at one stamp with its capital")
        << shiftedKeysThenReturn(QStringLiteral("2026A0001"), 25) << "2026A0001" << false;
    QTest::newRow("AB12CD34 at 40 ms, Shift at one stamp with its capital")
        << shiftedKeysThenReturn(QStringLiteral("AB12CD34"), 40) << "AB12CD34" << false;
    QTest::newRow("AB12CD34 at 49 ms, Shift 48 ms before its capital")
        << QStringList{"Shift", "A+48",    "Shift+1", "B+48", "1+49", "2+49",     "Shift+1",
                       "C+48",  "Shift+1", "D+48",    "3+49", "4+49", "Return+49"}
        << "AB12CD34" << false;
    QTest::newRow("AB1 at 50 ms, Shift 1 ms before its capital")
        << QStringList{"Shift", "A+1", "Shift+49", "B+1", "1+50", "Return+50"} << none << true;
    QTest::newRow("S10000001, pairs of keys at one stamp")
        << QStringList{"S", "1+0", "0+25", "0+0", "0+25", "0+0", "0+25", "0+0", "1+25", "Return+0"}
        << "S10000001" << false;
}

void TestSubjectRules::scannerInput()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, scanned);
    QFETCH(bool, returnActs);
    const TypedKeys typed = typeKeys(keys, 1000000);
    QCOMPARE(typed.scanned, scanned);
    QCOMPARE(typed.swallowedKeys, 0);
    QCOMPARE(typed.swallowedReturns, returnActs ? 0 : 1);
}

// Qt flags a press as auto-repeated when the release of the same key reached
// it together with the press: a key held down, whose repeats start after the
// keyboard's repeat delay and then come as fast as a scanner's keys, and also
// a scanner's doubled character on a busy station. The field keeps every
// character a scanner sends and none of a hold's repeats. Without the X
// server's word (as here) a hold of a character is a guess: a held-up server
// hands a scanner's doubled characters over as a hold's repeats would come.
// The Return after it is left to the operator, whose second Return acts.
void TestSubjectRules::repeatedKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("swallowedReturns");
    const QString none;
    QStringList heldWithX;
    heldWithX << "S+200" << "1+200" << "7+200" << "7*+660";
    for (int i = 0; i < 5; ++i)
        heldWithX << "7*+40";
    heldWithX << "2+150" << "Return+200";
    // Held 2 s with repeats every 25 ms, Qt's flag missing on every third.
    QStringList heldHalfFlagged{"7", "7*+500"};
    for (int i = 1; i < 60; ++i)
        heldHalfFlagged << (i % 3 == 0 ? "7+25" : "7*+25");
    heldHalfFlagged << "Return+300";
    QStringList heldFast{"7", "7*+250"};
    for (int i = 0; i < 8; ++i)
        heldFast << "7*+25";
    heldFast << "Return+25";

    QTest::newRow("S10000001 at 25 ms, doubles flagged")
        << keysThenReturn(QStringLiteral("S10000001"), 25, true) << "S10000001" << "S10000001" << 1;
    QTest::newRow("16 keys at 25 ms, doubles flagged")
        << keysThenReturn(QStringLiteral("L202612010930001"), 25, true) << "L202612010930001"
        << "L202612010930001" << 1;
    QTest::newRow("S1001 at 3 ms, doubles flagged")
        << keysThenReturn(QStringLiteral("S1001"), 3, true) << "S1001" << "S1001" << 1;
    QTest::newRow("doubled key flagged at 49 ms")
        << QStringList{"A", "B+49", "B*+49", "Return+49"} << "ABB" << "ABB" << 1;
    QTest::newRow("flagged 149 ms after the key before")
        << QStringList{"7", "7*+149", "Return+400"} << "77" << none << 0;
    QTest::newRow("first repeat 150 ms after its press")
        << QStringList{"7", "7*+150", "7*+25", "7*+25", "Return+400"} << "7" << none << 1;
    QTest::newRow("held 660 ms, repeats every 40 ms") << heldWithX << "S172" << none << 1;
    QTest::newRow("held 250 ms, repeats every 25 ms, Return at once")
        << heldFast << "7" << none << 1;
    // A scan after a held 7: the 7 and its hold may be the scan's own, held
    // up with the server.
    QTest::newRow("a scan after a hold")
        << QStringList{"7", "7*+500", "7*+30", "7*+30", "S+400", "1+25", "0+25", "0*+25",
                       "Return+25"}
        << "7S100" << none << 1;
    QTest::newRow("a repeat is the first key the field sees")
        << QStringList{"7*", "7*+30", "Return+300"} << none << none << 0;
    QTest::newRow("held BackSpace")
        << QStringList{"a+200", "b+200", "c+200", "BackSpace+200", "BackSpace*+500",
                       "BackSpace*+30", "Return+300"}
        << "ab" << none << 0;
    // A stalled X server hands the keys it kept over with one time stamp and
    // flags every doubled one; the scan's Return is left to the operator.
    QTest::newRow("S10000001, held up 200 ms after the first 0")
        << QStringList{"S", "1+25", "0+25", "0*+200", "0*+0", "0*+0", "0*+0", "0*+0", "1+0",
                       "Return+0"}
        << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 400 ms after the first 0")
        << QStringList{"S", "1+25", "0+25", "0*+400", "0*+0", "0*+0", "0*+0", "0*+0", "1+0",
                       "Return+0"}
        << "S10000001" << none << 1;
    QTest::newRow("S1000000, held up 200 ms after the first 0")
        << QStringList{"S", "1+25", "0+25", "0*+200", "0*+0", "0*+0", "0*+0", "0*+0", "Return+0"}
        << "S1000000" << none << 1;
    QTest::newRow("S10000001, held up 200 ms after the third 0")
        << QStringList{"S", "1+25", "0+25", "0*+25", "0*+25", "0*+200", "0*+0", "0*+0", "1+0",
                       "Return+0"}
        << "S10000001" << none << 1;
    QTest::newRow("held up 200 ms, the press after it 9 ms later")
        << QStringList{"7", "7*+200", "7*+9", "Return+300"} << "777" << none << 1;
    QTest::newRow("held up 200 ms, the press after it 10 ms later")
        << QStringList{"7", "7*+200", "7*+10", "Return+300"} << "7" << none << 1;
    QTest::newRow("held up 200 ms, another key at one stamp")
        << QStringList{"7", "7*+200", "8+0", "Return+300"} << "778" << none << 1;
    QTest::newRow("held up 200 ms, Return at one stamp")
        << QStringList{"S", "1+25", "0+25", "0*+200", "Return+0"} << "S100" << none << 1;
    QTest::newRow("held up 200 ms in a hold's repeats")
        << QStringList{"7", "7*+500", "7*+25", "7*+200", "7*+25", "Return+300"} << "7" << none
        << 1;
    // Qt misses the flag on some of a hold's repeats.
    QTest::newRow("held 2 s, every third repeat unflagged") << heldHalfFlagged << "7" << none << 1;
    QTest::newRow("unflagged repeat 99 ms after the one before")
        << QStringList{"7", "7*+500", "7*+40", "7+99", "7*+40", "Return+300"} << "7" << none << 1;
    QTest::newRow("the same key 100 ms after a repeat")
        << QStringList{"7", "7*+500", "7*+40", "7+100", "Return+300"} << "77" << none << 1;
    QTest::newRow("unflagged first key after a hold's repeats, another key between")
        << QStringList{"7", "7*+500", "7*+40", "8+40", "7+40", "Return+300"} << "787" << none << 1;
    // Qt takes a repeat's release before its press has come and leaves the
    // press unflagged; the release is stamped with the press.
    QTest::newRow("held 2 s, the first repeat unflagged")
        << QStringList{"1", "1^+258", "1+0", "1*+30", "1*+30", "1*+30", "Return+300"} << "1"
        << none << 1;
    QTest::newRow("the same key 258 ms later, released 1 ms before")
        << QStringList{"1", "1^+257", "1+1", "1*+30", "Return+300"} << "111" << none << 0;
    // The person's 7 before the pause may be the scan's own, held up.
    QTest::newRow("a person's 7 and a scanner's 77 after it")
        << QStringList{"7", "7^~+60", "7~+250", "7^+25", "7*+0", "1+25", "Return+25"} << "7771"
        << none << 1;
    QTest::newRow("a person's 11 at 120 ms")
        << QStringList{"1", "1+120", "Return+300"} << "11" << none << 0;
    QTest::newRow("a person's 11 at 120 ms after holding 1")
        << QStringList{"1", "1*+500", "1*+40", "1+120", "Return+300"} << "11" << none << 1;
    QTest::newRow("held Return after a scan")
        << QStringList{"A", "B", "C", "Return", "Return*+500", "Return*+30"} << "ABC" << "ABC"
        << 3;
    // A release apart from the next press (not at its stamp, as a repeat's
    // is) lets the key go: a quick tap after a hold is the key again.
    QTest::newRow("a tap 60 ms after letting a held 1 go")
        << QStringList{"1", "1*+500", "1*+40", "1^+20", "1+60", "Return+300"} << "11" << none << 1;
    QTest::newRow("a tap 1 ms after letting a held 1 go")
        << QStringList{"1", "1*+500", "1*+40", "1^+39", "1+1", "Return+300"} << "11" << none << 1;
    QTest::newRow("an unflagged repeat at its release's stamp")
        << QStringList{"1", "1*+500", "1*+40", "1^+40", "1+0", "Return+300"} << "1" << none << 1;
    // Held back as a hold's start until a repeat goes on with it: leaving
    // the field gives it back, a hold's repeats and a start the repeat delay
    // vouches for stay swallowed.
    QTest::newRow("a doubled 1 held back, the field left")
        << QStringList{"S", "1+200", "1*+200", "Leave"} << "S11" << none << 0;
    QTest::newRow("a doubled 1 held back, the field left, then a key")
        << QStringList{"S", "1+200", "1*+200", "Leave", "2+200", "Return+300"} << "S112" << none
        << 1;
    QTest::newRow("a hold's repeats, the field left")
        << QStringList{"7", "7*+500", "7*+25", "7*+25", "Leave"} << "7" << none << 0;
}

void TestSubjectRules::repeatedKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, scanned);
    QFETCH(int, swallowedReturns);
    const TypedKeys typed = typeKeys(keys, 1000000);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, scanned);
    QCOMPARE(typed.swallowedReturns, swallowedReturns);
}

// The X server's key time stamps are 32 bits of milliseconds; they wrap
// every 49.7 days of its uptime, and a key may be stamped 0.
void TestSubjectRules::keyTimeStamps_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<quint32>("firstAt");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("scanned");
    const QString none;
    const QString number = QStringLiteral("L202612010930001");
    QTest::newRow("16 keys at 25 ms, the first 190 ms before the wrap")
        << keysThenReturn(number, 25) << quint32(-190) << number << number;
    QTest::newRow("16 keys at 25 ms, the ninth stamped 0")
        << keysThenReturn(number, 25) << quint32(-200) << number << number;
    QTest::newRow("doubles flagged across the wrap")
        << keysThenReturn(QStringLiteral("S10000001"), 25, true) << quint32(-90) << "S10000001"
        << "S10000001";
    QTest::newRow("a person's keys across the wrap")
        << QStringList{"S", "9+150", "H+150", "Return+150"} << quint32(-200) << "S9H" << none;
    QTest::newRow("a scan 300 ms after a person's keys, across the wrap")
        << QStringList{"S", "9+150", "1+300", "2", "3", "Return"} << quint32(-350) << "S9123"
        << none;
    QTest::newRow("a scan 301 ms after a person's keys, across the wrap")
        << QStringList{"S", "9+150", "1+301", "2", "3", "Return"} << quint32(-350) << "S9123"
        << none;
    // The ninth key of a scan at 20 ms a key stamped behind the eighth: alone
    // (the tenth 40 ms after the eighth), or with the stamps going on from it.
    QStringList nearlyBehind = keysThenReturn(number, 20);
    nearlyBehind[8] = "1-1";
    nearlyBehind[9] = "0+41";
    QStringList farBehind = keysThenReturn(number, 20);
    farBehind[8] = "1-1000";
    farBehind[9] = "0+1040";
    QStringList stepsBack = keysThenReturn(number, 20);
    stepsBack[8] = "1-1";
    QStringList stepsFarBack = keysThenReturn(number, 20);
    stepsFarBack[8] = "1-1000";
    QStringList oneUnstamped = keysThenReturn(number, 20);
    oneUnstamped[8] = "1@0+20";
    QStringList twoUnstamped = keysThenReturn(number, 20);
    twoUnstamped[8] = "1@0+20";
    twoUnstamped[12] = "0@0+20";
    QTest::newRow("the ninth key 1 ms behind the eighth")
        << nearlyBehind << quint32(1000000) << number << number;
    QTest::newRow("the ninth key 1000 ms behind the eighth")
        << farBehind << quint32(1000000) << number << number;
    QTest::newRow("the stamps step 1 ms back at the ninth key")
        << stepsBack << quint32(1000000) << number << number;
    QTest::newRow("the stamps step 1000 ms back at the ninth key")
        << stepsFarBack << quint32(1000000) << number << number;
    QTest::newRow("the ninth key without a stamp")
        << oneUnstamped << quint32(1000000) << number << number;
    QTest::newRow("the ninth and thirteenth keys without a stamp")
        << twoUnstamped << quint32(1000000) << number << number;
    QTest::newRow("a person's keys, one without a stamp")
        << QStringList{"S", "9+150", "1@0+150", "2+150", "Return+150"} << quint32(1000000) << "S912"
        << none;
    QTest::newRow("a hold after the stamps stepped 1000 ms back")
        << QStringList{"A", "B-1000", "7+200", "7*+500", "7*+30", "7*+30", "Return+300"}
        << quint32(1000000) << "AB7" << none;
    // One key out of step at 25 and 30 ms a key: the gap to the key after it
    // spans two of the scanner's gaps, which the key shares.
    struct OutOfStep {
        const char *name;
        int gapMs;
        const char *ninth;
        int tenthAfterNinthMs;
    };
    const OutOfStep outOfStep[] = {
        {"1 ms behind the eighth, 25 ms a key", 25, "1-1", 51},
        {"1 ms behind the eighth, 30 ms a key", 30, "1-1", 61},
        {"1000 ms behind the eighth, 25 ms a key", 25, "1-1000", 1050},
        {"1000 ms behind the eighth, 30 ms a key", 30, "1-1000", 1060},
        {"without a stamp, 25 ms a key", 25, "1@0+25", 25},
        {"without a stamp, 30 ms a key", 30, "1@0+30", 30},
        {"301 ms ahead, 25 ms a key", 25, "1+326", -276},
        {"301 ms ahead, 30 ms a key", 30, "1+331", -271},
        {"1000 ms ahead, 25 ms a key", 25, "1+1025", -975},
        {"49 ms ahead, 30 ms a key", 30, "1+79", -19},
    };
    for (const OutOfStep &row : outOfStep) {
        QStringList scan = keysThenReturn(number, row.gapMs);
        scan[8] = QLatin1String(row.ninth);
        scan[9] = QStringLiteral("0%1%2")
                      .arg(row.tenthAfterNinthMs < 0 ? "-" : "+")
                      .arg(qAbs(row.tenthAfterNinthMs));
        QTest::newRow(qPrintable(QStringLiteral("the ninth key %1").arg(row.name)))
            << scan << quint32(1000000) << number << number;
    }
    // Two keys in a row ahead of their neighbours, or one ahead and the next
    // without a stamp: no pause lies before them.
    const QString code = QStringLiteral("S10000001");
    for (const int aheadMs : {299, 1000}) {
        QStringList twoAhead = keysThenReturn(code, 25);
        twoAhead[3] = QStringLiteral("0+%1").arg(25 + aheadMs);
        twoAhead[5] = QStringLiteral("0-%1").arg(aheadMs - 25);
        QTest::newRow(qPrintable(QStringLiteral("the fourth and fifth keys %1 ms ahead").arg(aheadMs)))
            << twoAhead << quint32(1000000) << code << code;
        QStringList aheadUnstamped = keysThenReturn(code, 25);
        aheadUnstamped[3] = QStringLiteral("0+%1").arg(25 + aheadMs);
        aheadUnstamped[4] = QStringLiteral("0@0+25");
        aheadUnstamped[5] = QStringLiteral("0-%1").arg(aheadMs - 25);
        QTest::newRow(qPrintable(
            QStringLiteral("the fourth key %1 ms ahead, the fifth without a stamp").arg(aheadMs)))
            << aheadUnstamped << quint32(1000000) << code << code;
    }
    QStringList threeAhead = keysThenReturn(code, 25);
    threeAhead[3] = QStringLiteral("0+324");
    threeAhead[6] = QStringLiteral("0-274");
    QTest::newRow("the fourth to sixth keys 299 ms ahead") << threeAhead << quint32(1000000) << code
                                                           << code;
    QStringList aheadThenPause = keysThenReturn(number, 25);
    aheadThenPause[8] = "1+326";
    aheadThenPause[9] = "0+25";
    // A pause after keys at a scanner's pace, with more keys after it: a
    // scan the X server held up, never cut at the pause.
    QTest::newRow("a pause of 326 ms before the ninth key, the keys going on from it")
        << aheadThenPause << quint32(1000000) << number << none;
    QTest::newRow("a person's keys, one 400 ms ahead")
        << QStringList{"S", "9+150", "1+550", "2-250", "Return+150"} << quint32(1000000)
        << "S912" << none;
    QTest::newRow("a hold across the wrap")
        << QStringList{"7", "7*+500", "7*+30", "7*+30", "7*+30", "Return+300"} << quint32(-550)
        << "7" << none;
}

void TestSubjectRules::keyTimeStamps()
{
    QFETCH(QStringList, keys);
    QFETCH(quint32, firstAt);
    QFETCH(QString, shown);
    QFETCH(QString, scanned);
    // The field has been open a while: its own clock is far from the X
    // server's.
    const TypedKeys typed = typeKeys(keys, firstAt, 100);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, scanned);
}

// An X server held up in the middle of a scan hands the keys it kept over at
// one stamp when it goes on: the field keeps every character the scanner
// sent and none it did not, and the Return is left to the operator. With the
// keyboard's repeat delay known (0: unknown), a key down through a hold-up
// that long repeats once, before the release the server kept. A press taken
// for a hold's start goes back to the field when the press after it shows it
// was none. By the stamps alone (as here) a hold of a character is a guess,
// and the Return after it is left to the operator. A burst after a pause
// that follows a character is no scan.
void TestSubjectRules::heldUpScans_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("swallowedReturns");
    const QString none;
    const int unknown = KeyboardRepeat::kUnknown;
    // The first 0 down through the hold-up; the server's repeat, a release
    // and a press at one stamp, comes before every key it kept.
    auto heldUpAfterFirstZero = [](const QString &code, int heldUpMs, bool repeated) {
        QStringList keys{"S", "1+25", "0+25"};
        int after = heldUpMs;
        if (repeated) {
            keys << QStringLiteral("0^+%1").arg(after) << "0*+0";
            after = 0;
        }
        QChar before = QLatin1Char('0');
        for (const QChar c : QString(code.mid(3) + QLatin1Char('\r'))) {
            keys << QString(before) + QStringLiteral("^+%1").arg(after);
            after = 0;
            if (c == QLatin1Char('\r'))
                keys << "Return+0";
            else
                keys << QString(c) + (c == before ? "*+0" : "+0");
            before = c;
        }
        return keys;
    };
    QTest::newRow("S1000000, held up 400 ms after the first 0, repeat delay 250")
        << heldUpAfterFirstZero("S1000000", 400, true) << 250 << "S1000000" << none << 1;
    QTest::newRow("S10000001, held up 300 ms after the first 0, repeat delay 250")
        << heldUpAfterFirstZero("S10000001", 300, true) << 250 << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 250 ms after the first 0, repeat delay 250")
        << heldUpAfterFirstZero("S10000001", 250, true) << 250 << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 249 ms after the first 0, repeat delay 250")
        << heldUpAfterFirstZero("S10000001", 249, false) << 250 << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 400 ms after the first 0, repeat delay 660")
        << heldUpAfterFirstZero("S10000001", 400, false) << 660 << "S10000001" << none << 1;
    QTest::newRow("S1000000, held up 800 ms after the first 0, repeat delay 660")
        << heldUpAfterFirstZero("S1000000", 800, true) << 660 << "S1000000" << none << 1;
    QTest::newRow("flagged 249 ms after its press, repeat delay 250")
        << QStringList{"7", "7*+249", "Return+300"} << 250 << "77" << none << 1;
    QTest::newRow("flagged 250 ms after its press, repeat delay 250")
        << QStringList{"7", "7*+250", "7*+25", "Return+300"} << 250 << "7" << none << 1;
    QTest::newRow("flagged 500 ms after its press, the key does not repeat")
        << QStringList{"7", "7*+500", "Return+300"} << 0 << "77" << none << 0;
    // Keys handed over at one stamp after a pause that follows characters.
    QTest::newRow("S10000001, held up 400 ms after the S")
        << QStringList{"S", "1+400", "0+0", "0+0", "0+0", "0+0", "0+0", "0+0", "1+0",
                       "Return+0"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 100 ms before the last 1")
        << QStringList{"S", "1+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25", "1+100",
                       "Return+0"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 400 ms after the S, then 1 ms a key")
        << QStringList{"S", "1+400", "0+1", "0+1", "0+1", "0+1", "0+1", "0+1", "1+1",
                       "Return+1"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 400 ms after the S, then 1 ms after the first 0")
        << QStringList{"S", "1+400", "0+2", "0+1", "0+2", "0+2", "0+2", "0+2", "1+2",
                       "Return+2"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, a pause of 400 ms after the S, then 2 ms a key")
        << QStringList{"S", "1~+400", "0+2", "0+2", "0+2", "0+2", "0+2", "0+2", "1+2",
                       "Return+2"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, held up 200 ms after the first 0, the rest 1 ms after it")
        << QStringList{"S", "1+25", "0+25", "0*+200", "0*+1", "0*+0", "0*+0", "0*+0", "1+0",
                       "Return+0"}
        << unknown << "S10000001" << none << 1;
    // Nothing of a scan came before the pause.
    QTest::newRow("a scan at one stamp after a Return")
        << QStringList{"A", "B", "C", "Return", "S+400", "1+0", "0+0", "Return+0"} << unknown
        << "ABCS10" << "ABCS10" << 2;
    QTest::newRow("a scan at one stamp after BackSpace")
        << QStringList{"A", "B", "BackSpace+400", "S+400", "1+0", "0+0", "Return+0"} << unknown
        << "AS10" << "S10" << 1;
    // A Return after keys at a person's pace acts, however close it comes
    // to the last key or its release.
    QTest::newRow("a person's last key and Return at one stamp")
        << QStringList{"S", "1+200", "2+200", "Return+0"} << unknown << "S12" << none << 0;
    for (const int afterRelease : {0, 1}) {
        QTest::newRow(qPrintable(QStringLiteral("S112 at 150 ms, Return %1 ms after the last "
                                                "release")
                                     .arg(afterRelease)))
            << QStringList{"S",     "S^+60", "1+90",
                           "1^+60", "1+90",  "1^+60",
                           "2+90",  "2^+60", QStringLiteral("Return+%1").arg(afterRelease)}
            << unknown << "S112" << none << 0;
    }
    QTest::newRow("S112 at 150 ms, Return 1 ms after the last release, a 400 ms hold")
        << QStringList{"S", "S^+60", "1+90", "1^+60", "1+90", "1^+60", "2+90", "2^+400", "Return+1"}
        << unknown << "S112" << none << 0;
    // A person's doubled key across a hold-up: the release and the second
    // press come at one stamp, the next key at a person's pace.
    QTest::newRow("S112 at 350 ms, held up 400 ms after the first 1")
        << QStringList{"S", "1+350", "1^+400", "1*+0", "2+300", "Return+350"} << unknown
        << "S112" << none << 1;
    QTest::newRow("S1122 at 300 ms, held up 500 ms after the first 1")
        << QStringList{"S", "1+300", "1^+500", "1*+0", "2+100", "2+300", "Return+300"}
        << unknown << "S1122" << none << 1;
    QTest::newRow("S112 at 350 ms, held up 400 ms after the first 1, repeat delay 660")
        << QStringList{"S", "1+350", "1^+400", "1*+0", "2+300", "Return+350"} << 660 << "S112"
        << none << 1;
    QTest::newRow("S112 at 350 ms, held up 400 ms after the first 1, repeat delay 250")
        << QStringList{"S", "1+350", "1^+400", "1*+0", "1^+0", "1*+0", "2+300", "Return+350"}
        << 250 << "S112" << none << 1;
    // The server repeats the first 1 held up past the delay; the person's
    // own release, stamped apart from the second 1, ends the hold.
    QTest::newRow("S112 at 350 ms, held up 260 ms after the first 1, repeat delay 250")
        << QStringList{"S", "1+350", "1^+260", "1*+0", "1^+0", "1+90", "1^+60", "2+290",
                       "Return+350"}
        << 250 << "S112" << none << 1;
    QTest::newRow("a sure start stays swallowed when the field is left, repeat delay 250")
        << QStringList{"7", "7*+250", "Leave", "Return+300"} << 250 << "7" << none << 1;
    // A stall on a scan's last key: its release comes with the Return.
    QTest::newRow("S2000000, held up 700 ms on the last 0, its release with the Return")
        << QStringList{"S", "2+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0^+700",
                       "Return+0"}
        << 660 << "S2000000" << none << 1;
    QTest::newRow("S2000000, held up 700 ms on the last 0, its release 1 ms before the Return")
        << QStringList{"S", "2+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0^+699",
                       "Return+1"}
        << 660 << "S2000000" << none << 1;
    QTest::newRow("S2000000, held up 300 ms on the last 0, repeated, repeat delay 250")
        << QStringList{"S", "2+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0^+300",
                       "0*+0", "0^+0", "Return+0"}
        << 250 << "S2000000" << none << 1;
    QTest::newRow("S2000000, held up on the last 0, its repeat 60 ms before its release and the "
                  "Return, repeat delay 250")
        << QStringList{"S", "2+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0^+300",
                       "0*+0", "0^+60", "Return+0"}
        << 250 << "S2000000" << none << 1;
    // A Return ending keys that came at a scanner's pace is the scan's,
    // however its release and the Return were handed over.
    for (const int hold : {200, 700})
        for (const int afterRelease : {2, 3, 5, 10})
            QTest::newRow(qPrintable(QStringLiteral("S2000000, held up %1 ms on the last 0, its "
                                                    "release %2 ms before the Return")
                                         .arg(hold)
                                         .arg(afterRelease)))
                << QStringList{"S",
                               "2+25",
                               "0+25",
                               "0+25",
                               "0+25",
                               "0+25",
                               "0+25",
                               "0+25",
                               QStringLiteral("0^+%1").arg(hold - afterRelease),
                               QStringLiteral("Return+%1").arg(afterRelease)}
                << 660 << "S2000000" << none << 1;
    // The last 0 let go only after the pause, its release and the Return
    // handed over apart.
    for (const int afterRelease : {11, 60}) {
        QTest::newRow(qPrintable(QStringLiteral("S2000000, its release %1 ms before a Return "
                                                "700 ms after the last 0")
                                     .arg(afterRelease)))
            << QStringList{"S", "2+25", "0+25", "0+25", "0+25", "0+25", "0+25", "0+25",
                           QStringLiteral("0^+%1").arg(700 - afterRelease),
                           QStringLiteral("Return+%1").arg(afterRelease)}
            << 660 << "S2000000" << none << 1;
    }
    // A scan without its Return, each key let go at once, and the
    // operator's Return after a pause: it looks like the scan's own held up,
    // and the operator presses again.
    QTest::newRow("S2000000 let go key by key, a Return 700 ms after the last 0")
        << QStringList{"S", "S^+5", "2+20", "2^+5", "0+20", "0^+5", "0+20", "0^+5", "0+20",
                       "0^+5", "0+20", "0^+5", "0+20", "0^+5", "0+20", "0^+49", "Return+651"}
        << 660 << "S2000000" << none << 1;
    for (const int gapMs : {2, 5, 25}) {
        QTest::newRow(qPrintable(QStringLiteral("S1000D0004, held up 400 ms after the third key, "
                                                "the rest %1 ms apart")
                                     .arg(gapMs)))
            << QStringList{"S",
                           "1+25",
                           "0+25",
                           "0+400",
                           QStringLiteral("0+%1").arg(gapMs),
                           QStringLiteral("D+%1").arg(gapMs),
                           QStringLiteral("0+%1").arg(gapMs),
                           QStringLiteral("0+%1").arg(gapMs),
                           QStringLiteral("0+%1").arg(gapMs),
                           QStringLiteral("4+%1").arg(gapMs),
                           QStringLiteral("Return+%1").arg(gapMs)}
            << unknown << "S1000D0004" << none << 1;
    }
    QTest::newRow("S1000D0004, held up 60 ms before the fourth key")
        << QStringList{"S",    "1+25", "0+25", "0+60", "0+25",     "D+25",
                       "0+25", "0+25", "0+25", "4+25", "Return+25"}
        << unknown << "S1000D0004" << none << 1;
    // The 7 held 800 ms, the X server repeating it from 660 ms on, then a
    // scan 100 ms after its release: the field keeps 7 and the scan.
    QStringList heldThenScan{"7", "7*+660"};
    for (int i = 0; i < 5; ++i)
        heldThenScan << "7*+25";
    heldThenScan << "7^+15";
    heldThenScan << keysThenReturn(QStringLiteral("S2171880"), 25);
    heldThenScan[heldThenScan.size() - 9] = "S+100";
    QTest::newRow("7 held 800 ms, a scan 100 ms after its release, repeat delay 660")
        << heldThenScan << 660 << "7S2171880" << none << 1;
    QTest::newRow("a person's Return 2 ms after letting the last key go")
        << QStringList{"S", "1+200", "2+200", "2^+200", "Return+2"} << unknown << "S12" << none
        << 0;
    // The first key's stamp alone makes the pause: a scan's first key
    // stamped behind, or a person's key the station handed over with the
    // scan. The field keeps every key and the Return is the operator's.
    QTest::newRow("S10000001, the first key 301 ms before the second by its stamp alone")
        << QStringList{"S", "1+301", "0+20", "0+20", "0+20", "0+20", "0+20", "0+20", "1+20",
                       "Return+20"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, the first key 300 ms before the second by its stamp alone")
        << QStringList{"S", "1+300", "0+20", "0+20", "0+20", "0+20", "0+20", "0+20", "1+20",
                       "Return+20"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, the first key 50 ms before the second by its stamp alone")
        << QStringList{"S", "1+50", "0+20", "0+20", "0+20", "0+20", "0+20", "0+20", "1+20",
                       "Return+20"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, the first key 49 ms before the second")
        << QStringList{"S", "1+49", "0+20", "0+20", "0+20", "0+20", "0+20", "0+20", "1+20",
                       "Return+20"}
        << unknown << "S10000001" << "S10000001" << 1;
    // The keys after the S came at a scanner's pace: their Return is the
    // scanner's, with no code to vouch for.
    QTest::newRow("a person's S 300 ms before a scan's 1000001")
        << QStringList{"S", "1~+300", "0+20", "0+20", "0+20", "0+20", "0+20", "1+20", "Return+20"}
        << unknown << "S1000001" << none << 1;
    // A person's ab, then a scan whose pairs come at one stamp: the b may be
    // a scan's first key held up, however the pause passed on the station's
    // clock and however the keys after it came, and nothing vouches for the
    // code. The operator confirms what the field shows.
    for (const int pauseMs : {400, 5000}) {
        QTest::newRow(qPrintable(QStringLiteral("abS10000001, a pause of %1 ms after the b, "
                                                "pairs at one stamp")
                                     .arg(pauseMs)))
            << QStringList{"a",    "b~+150", QStringLiteral("S~+%1").arg(pauseMs),
                           "1+0",  "0+25",   "0+0",
                           "0+25", "0+0",    "0+25",
                           "0+0",  "1+25",   "Return+0"}
            << unknown << "abS10000001"
            << none << 1;
        QTest::newRow(qPrintable(QStringLiteral("abS10000001, %1 ms after the b by the stamps "
                                                "alone, pairs at one stamp")
                                     .arg(pauseMs)))
            << QStringList{"a",    "b~+150", QStringLiteral("S+%1").arg(pauseMs),
                           "1+0",  "0+25",   "0+0",
                           "0+25", "0+0",    "0+25",
                           "0+0",  "1+25",   "Return+0"}
            << unknown << "abS10000001" << none << 1;
    }
    // Two quick keys, a person's roll, then a pause and a scan: the b may be
    // the scan's own.
    QTest::newRow("ab 30 ms apart, a pause of 400 ms, S10000001 at 25 ms")
        << QStringList{"a",    "b+30", "S~+400", "1+25", "0+25", "0+25",
                       "0+25", "0+25", "0+25",   "0+25", "1+25", "Return+25"}
        << unknown << "abS10000001"
        << none << 1;
    QTest::newRow("ab 30 ms apart, a pause of 400 ms, S10000001 in pairs at one stamp")
        << QStringList{"a",    "b+30", "S~+400", "1+0", "0+25", "0+0",
                       "0+25", "0+0",  "0+25",   "0+0", "1+25", "Return+0"}
        << unknown << "abS10000001"
        << none << 1;
    QTest::newRow("S1, a pause of 400 ms, the rest handed over 1 to 5 ms apart")
        << QStringList{"S", "1+25", "0~+400", "0+1", "0+5", "0+2", "0+3", "0+1", "1+5", "Return+1"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("S10000001, a pause of 400 ms after the S, the rest handed over together")
        << QStringList{"S", "1~+400", "0+0", "0+0", "0+0", "0+0", "0+0", "0+0", "1+1", "Return+0"}
        << unknown << "S10000001" << none << 1;
    QTest::newRow("abS10000001, a pause of 400 ms after the b, 25 ms a key")
        << QStringList{"a", "b~+150", "S~+400", "1+25", "0+25", "0+25", "0+25", "0+25", "0+25",
                       "0+25", "1+25", "Return+25"}
        << unknown << "abS10000001" << none << 1;
}

void TestSubjectRules::heldUpScans()
{
    QFETCH(QStringList, keys);
    QFETCH(int, repeatDelayMs);
    QFETCH(QString, shown);
    QFETCH(QString, scanned);
    QFETCH(int, swallowedReturns);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, repeatDelayMs);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, scanned);
    QCOMPARE(typed.swallowedReturns, swallowedReturns);
}

// The X server repeats a held key once every repeat interval: a flagged
// press of the same key sooner than that after a repeat is the key pressed
// again, as the press a held-up server kept comes after the repeat it made.
void TestSubjectRules::repeatInterval_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("repeatIntervalMs");
    QTest::addColumn<QString>("shown");
    QStringList keptAfterRepeat{"S", "1+25", "0+25", "0^+400", "0*+0", "0^+24", "0*+0"};
    for (int i = 0; i < 4; ++i)
        keptAfterRepeat << "0^+0" << "0*+0";
    keptAfterRepeat << "0^+0" << "Return+0";
    QTest::newRow("S1000000, the kept press 24 ms after the server's repeat, interval 25")
        << keptAfterRepeat << 25 << "S1000000";
    QTest::newRow("held, repeats every 25 ms, interval 25")
        << QStringList{"7", "7*+250", "7*+25", "7*+25", "7*+25", "Return+300"} << 25 << "7";
    // The press the server kept comes 26 ms after its repeat, the keys after
    // it at its very stamp: no hold goes on.
    QStringList keptAtItsStamp{"S", "1+25", "0+25", "0^+350", "0*+0", "0^+26", "0*+0"};
    for (int i = 0; i < 4; ++i)
        keptAtItsStamp << "0^+0" << "0*+0";
    keptAtItsStamp << "0^+0" << "1+0" << "Return+0";
    QTest::newRow("S10000001, the kept press 26 ms after the server's repeat, interval 25")
        << keptAtItsStamp << 25 << "S10000001";
    QStringList keptThen1ms = keptAtItsStamp;
    keptThen1ms[7] = "0^+1";
    QTest::newRow("S10000001, the keys 1 ms after the kept press, interval 25")
        << keptThen1ms << 25 << "S10000001";
    // Only the press right after the server's one repeat may be one it
    // kept; a later repeat is the hold's own.
    QTest::newRow("a hold's last repeat with another key at its stamp")
        << QStringList{"7", "7*+250", "7*+25", "7*+25", "8+0", "Return+300"} << 25 << "78";
    QTest::newRow("a hold's fourth repeat with another key at its stamp")
        << QStringList{"7", "7*+250", "7*+25", "7*+25", "7*+25", "8+0", "Return+300"} << 25 << "78";
    QTest::newRow("a hold's last repeat with another key 2 ms after it")
        << QStringList{"7", "7*+250", "7*+25", "7*+25", "8+2", "Return+300"} << 25 << "78";
}

void TestSubjectRules::repeatInterval()
{
    QFETCH(QStringList, keys);
    QFETCH(int, repeatIntervalMs);
    QFETCH(QString, shown);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, 250, repeatIntervalMs);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, QString());
}

// The scan S10000001 with the X server held up 400 ms or more once its first
// 0 is down, at a repeat delay of 250 ms and an interval of 25: kept short of
// processor time after the hold-up, the server repeats the 0 twice before it
// hands over the presses it kept. The second repeat comes secondAfterMs
// after the first and the kept presses keptAfterMs after the second; the
// rest of the scan at the stamp of the first kept press. With serverTells
// the server sends the repeats as presses without releases, and Qt flags a
// kept press that comes at its release's stamp; without, each repeat is a
// release and a press at one stamp, all of them flagged.
static QStringList heldUpTwice(int heldUpMs, int secondAfterMs, int keptAfterMs,
                               bool serverTells)
{
    QStringList keys{"S", "S^+5", "1+20", "1^+5", "0+20"};
    if (serverTells) {
        keys << QStringLiteral("0+%1").arg(heldUpMs) << QStringLiteral("0+%1").arg(secondAfterMs)
             << QStringLiteral("0^+%1").arg(keptAfterMs);
    } else {
        keys << QStringLiteral("0^+%1").arg(heldUpMs) << "0*+0"
             << QStringLiteral("0^+%1").arg(secondAfterMs) << "0*+0"
             << QStringLiteral("0^+%1").arg(keptAfterMs);
    }
    keys << "0*+0";
    for (int i = 1; i < 5; ++i)
        keys << "0^+0"
             << "0*+0";
    keys << "0^+0"
         << "1+0"
         << "1^+0"
         << "Return+0";
    return keys;
}

// A held-up X server may repeat the key it holds down twice before the
// presses it kept; the stamps alone read a late second repeat and a kept
// press alike, and the same pattern meant opposite things (seen from
// outside: the second repeat 92 ms after the first and the kept presses
// 66 ms later; or the kept presses at the second repeat's own stamp). Where
// the server tells repeats apart the field keeps every key the scanner
// sent and none the server made; without its word the field keeps the
// rule's reading of the stamps. Either way the rule vouches for nothing of
// a scan held up inside: the scan's Return does nothing, no search runs on
// the text, and nothing opens by itself.
void TestSubjectRules::heldUpServerRepeatsTwice_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("serverTells");
    QTest::addColumn<QString>("shown");
    const struct {
        const char *name;
        int heldUpMs;
        int secondAfterMs;
        int keptAfterMs;
        // What the stamps give without the server's word.
        const char *stampsRead;
    } cases[] = {
        {"the kept presses 66 ms after the second repeat", 505, 92, 66, "S10000001"},
        {"the kept presses 26 ms after the second repeat", 400, 25, 26, "S10000001"},
        // A kept press at a repeat's stamp reads as no hold: the second
        // repeat goes back to the field.
        {"the kept presses at the second repeat's stamp", 400, 58, 0, "S100000001"},
    };
    for (const auto &c : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, the server's word").arg(c.name)))
            << heldUpTwice(c.heldUpMs, c.secondAfterMs, c.keptAfterMs, true) << true
            << "S10000001";
        QTest::newRow(qPrintable(QStringLiteral("%1, the stamps alone").arg(c.name)))
            << heldUpTwice(c.heldUpMs, c.secondAfterMs, c.keptAfterMs, false) << false
            << c.stampsRead;
    }
}

void TestSubjectRules::heldUpServerRepeatsTwice()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, serverTells);
    QFETCH(QString, shown);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, 250, 25, serverTells);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, QString());
    QCOMPARE(typed.swallowedReturns, 1);
    QVERIFY(!typed.vouched);
}

// The field's text that holds a hold guessed after a hold-up is no scan to
// search until the operator has had it: a key after the scan's Return, an
// edit, or the field emptied. The scan's own keys, also those the server
// handed over after its Return, leave it so.
void TestSubjectRules::guessedHoldLastsUntilTheOperator_data()
{
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("vouched");
    QTest::newRow("nothing more") << QStringList() << false;
    QTest::newRow("the Return's release") << QStringList{"Return^+5"} << false;
    QTest::newRow("the operator's 2 after the Return") << QStringList{"2+2000"} << true;
    QTest::newRow("the operator's BackSpace") << QStringList{"BackSpace+2000"} << true;
    QTest::newRow("the operator's Return") << QStringList{"Return+2000"} << true;
}

void TestSubjectRules::guessedHoldLastsUntilTheOperator()
{
    QFETCH(QStringList, after);
    QFETCH(bool, vouched);
    const TypedKeys typed =
        typeKeys(heldUpTwice(505, 92, 66, false) + after, 1000000, 0, 250, 25);
    QCOMPARE(typed.vouched, vouched);
}

// Where the X server sends repeats apart, its word decides and Qt's flag
// counts for nothing: a press of a key still down is a repeat, one after
// the key's release is a press, however the stamps fall. A held key gives
// one character, a key typed twice two, a scanner's doubled character two
// also when Qt flags it; the rule vouches for all of it.
void TestSubjectRules::serverTellsRepeats_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("scanned");
    QStringList held{"S", "S^+60", "7+200"};
    held << "7+250";
    for (int i = 0; i < 10; ++i)
        held << "7+25";
    held << "7^+10"
         << "2+150"
         << "2^+60"
         << "Return+300";
    QTest::newRow("7 held 510 ms between S and 2") << held << "S72" << QString();
    // The repeats a second apart, as a starved server may stamp them.
    QTest::newRow("7 held, its repeats 1 s apart")
        << QStringList{"7", "7+1000", "7+1000", "7^+5", "Return+300"} << "7" << QString();
    QTest::newRow("1 pressed again at its release's stamp, flagged")
        << QStringList{"1", "1^+60", "1*+0", "1^+60", "Return+300"} << "11" << QString();
    QTest::newRow("1 pressed again 1 ms after its release")
        << QStringList{"1", "1^+60", "1+1", "1^+60", "Return+300"} << "11" << QString();
    QStringList doubles;
    QChar before;
    for (const QChar c : QStringLiteral("S10000001")) {
        doubles << QString(c) + (c == before ? "*+20" : "+20") << QString(c) + "^+5";
        before = c;
    }
    doubles << "Return+20";
    QTest::newRow("S10000001 at 25 ms, each doubled press flagged")
        << doubles << "S10000001" << "S10000001";
    QTest::newRow("Return held after a scan")
        << QStringList{"A", "A^+5", "B+20", "B^+5", "C+20", "C^+5", "Return+20", "Return+250",
                       "Return+25", "Return^+10"}
        << "ABC" << "ABC";
}

void TestSubjectRules::serverTellsRepeats()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, scanned);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, 250, 25, true);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, scanned);
    QVERIFY(typed.vouched);
}

namespace {

// A key event as the X server handed it over: the key ("Return" or a
// character), a press or a release, and the server's time stamp.
struct HandedOver {
    QString key;
    bool down = true;
    int at = 0;
};

// The X server stopped once it handled the scanner's event numbered
// afterEvent (-1: before the first), for ms. Starved, it then runs in
// slivers sliverMs apart, each handling perSliver events, eight of them.
// With a key down as long as the repeat delay it repeats the key `repeats`
// times before the events it kept: the first as it goes on, the second
// secondAfterMs later (starved: in the first sliver its repeat interval
// allows), the events it kept keptAfterMs after the last repeat. It hands
// the kept events over at one stamp, or with keptApart a millisecond each.
struct HoldUp {
    int afterEvent = -1;
    int ms = 0;
    bool starved = false;
    int sliverMs = 30;
    int perSliver = 1;
    int repeats = 0;
    int secondAfterMs = 25;
    int keptAfterMs = 0;
    bool keptApart = false;
};

// The X server's repeat interval in these sequences.
constexpr int kServerIntervalMs = 25;

// How an X server held up as holdUps says hands over a scanner's code and
// Return: a key pressed every 25 ms and let go releaseMs later (25: as the
// next key goes down). A server that sends repeats apart (serverTells)
// repeats a key down as a press alone; another as a release and a press at
// one stamp.
class HeldUpServer {
public:
    HeldUpServer(int repeatDelayMs, bool serverTells)
        : repeatDelayMs(repeatDelayMs), serverTells(serverTells)
    {
    }

    QVector<HandedOver> handOver(const QString &code, int releaseMs, QVector<HoldUp> holdUps)
    {
        struct Sent {
            QString key;
            bool down;
            int t;
        };
        QVector<Sent> sent;
        const QString keysOf = code + QLatin1Char('\r');
        for (int i = 0; i < keysOf.size(); ++i) {
            const QString key = keysOf.at(i) == QLatin1Char('\r') ? QStringLiteral("Return")
                                                                  : QString(keysOf.at(i));
            sent.push_back({key, true, 25 * i});
            sent.push_back({key, false, 25 * i + releaseMs});
        }
        out.clear();
        now = 0;
        sliversLeft = 0;
        keyDown.clear();
        std::sort(holdUps.begin(), holdUps.end(),
                  [](const HoldUp &a, const HoldUp &b) { return a.afterEvent < b.afterEvent; });
        int next = 0;
        for (; next < holdUps.size() && holdUps.at(next).afterEvent < 0; ++next)
            stop(holdUps.at(next));
        for (int i = 0; i < sent.size(); ++i) {
            const int at = handle(sent.at(i).t);
            out.push_back({sent.at(i).key, sent.at(i).down, at});
            if (sent.at(i).down) {
                keyDown = sent.at(i).key;
                downAt = at;
            } else if (keyDown == sent.at(i).key) {
                keyDown.clear();
            }
            for (; next < holdUps.size() && holdUps.at(next).afterEvent == i; ++next)
                stop(holdUps.at(next));
        }
        return out;
    }

private:
    // When the server handles an event the scanner sent at t.
    int handle(int t)
    {
        int at = qMax(t, now);
        while (sliversLeft > 0 && (at > sliverAt || room == 0)) {
            sliverAt += sliverMs;
            room = perSliver;
            if (--sliversLeft == 0)
                at = qMax(at, sliverAt);
        }
        if (sliversLeft > 0) {
            at = sliverAt;
            --room;
        }
        const bool kept = t < at;
        now = at + (kept && keptApart ? 1 : 0);
        return at;
    }

    void repeat(int at)
    {
        if (!serverTells)
            out.push_back({keyDown, false, at});
        out.push_back({keyDown, true, at});
    }

    void stop(const HoldUp &holdUp)
    {
        const int goesOn = now + holdUp.ms;
        now = goesOn;
        keptApart = holdUp.keptApart;
        sliversLeft = 0;
        if (holdUp.starved) {
            sliverAt = goesOn;
            sliverMs = holdUp.sliverMs;
            perSliver = holdUp.perSliver;
            room = perSliver;
            sliversLeft = 8;
        }
        const bool repeats = !keyDown.isEmpty() && goesOn - downAt >= repeatDelayMs;
        for (int r = 0; repeats && r < holdUp.repeats; ++r) {
            int at = r == 0 ? goesOn
                            : now + (holdUp.starved ? kServerIntervalMs : holdUp.secondAfterMs);
            at = handle(at);
            repeat(at);
        }
        if (repeats && holdUp.repeats > 0 && !holdUp.starved)
            now += holdUp.keptAfterMs;
    }

    const int repeatDelayMs;
    const bool serverTells;
    QVector<HandedOver> out;
    int now = 0;
    bool keptApart = false;
    int sliverAt = 0;
    int sliverMs = 0;
    int perSliver = 0;
    int room = 0;
    int sliversLeft = 0;
    QString keyDown;
    int downAt = 0;
};

// Whether Qt flags the press numbered i as auto-repeated: its key's release
// came just before it at its stamp.
bool qtFlags(const QVector<HandedOver> &events, int i)
{
    const HandedOver &e = events.at(i);
    return e.down && i > 0 && !events.at(i - 1).down && events.at(i - 1).key == e.key
           && events.at(i - 1).at == e.at;
}

// The events in the names typeKeys reads: "^" a release, "*" a press Qt
// flags, "+n" after the event before.
QStringList namesOf(const QVector<HandedOver> &events)
{
    QStringList names;
    for (int i = 0; i < events.size(); ++i) {
        const HandedOver &e = events.at(i);
        names << e.key + (e.down ? QString() : QStringLiteral("^"))
                     + (qtFlags(events, i) ? QStringLiteral("*") : QString())
                     + QStringLiteral("+%1").arg(i == 0 ? 0 : e.at - events.at(i - 1).at);
    }
    return names;
}

// What a held-up scan came to, or empty where it is the whole code or not
// vouched for. Vouched for, the code is the scan and the field's text;
// otherwise no scan, every Return swallowed, the text no scan to search, and
// with the server's word the field keeps every key the scanner sent. Keys
// chopped so fine that none of them came at a scanner's pace are a person's
// by every sign the rule has: their Return may act on a field that holds
// every key the scanner sent. The kind of fault first, then what the field
// had.
QStringList wrongOutcome(const TypedKeys &typed, const QString &code, int returns,
                         bool serverTells, bool personsPace)
{
    if (typed.scanned == code && typed.field == code && typed.vouched)
        return {};
    if (!typed.scanned.isEmpty())
        return {QStringLiteral("scanned a code not the one sent"), typed.scanned};
    if (personsPace && typed.swallowedReturns == returns - 1 && typed.field == code)
        return {};
    if (typed.swallowedReturns != returns)
        return {QStringLiteral("a Return reached the field"), typed.field};
    if (typed.vouched && typed.field != code)
        return {QStringLiteral("no scan, a text not the one sent vouched for"), typed.field};
    if (typed.vouched)
        return {QStringLiteral("no scan, the text vouched for"), typed.field};
    if (serverTells && typed.field != code)
        return {QStringLiteral("no scan, the field lost or gained a key"), typed.field};
    return {};
}

} // namespace

namespace {

TypedKeys feedHandedOver(const QVector<HandedOver> &events, int repeatDelayMs, bool serverTells)
{
    KeyedField field(repeatDelayMs, kServerIntervalMs, serverTells);
    for (int i = 0; i < events.size(); ++i) {
        const std::unique_ptr<QKeyEvent> event = namedKey(events.at(i).key, qtFlags(events, i));
        event->setTimestamp(1000000 + events.at(i).at);
        if (events.at(i).down)
            field.press(*event);
        else
            field.release(*event);
    }
    return field.typed();
}

// The event numbers of the key numbered key (1 for the first; one past the
// code for the Return): its press, and its release.
int pressOf(int key)
{
    return 2 * (key - 1);
}

int releaseOf(int key)
{
    return 2 * (key - 1) + 1;
}

// Every way a server held up with a key down may go on: no repeat, or one
// or two before what it kept, that kept at once or later.
QVector<HoldUp> goingOn(HoldUp holdUp, bool canRepeat)
{
    QVector<HoldUp> ways;
    for (const bool apart : {false, true}) {
        holdUp.keptApart = apart;
        holdUp.repeats = 0;
        ways << holdUp;
        for (int repeats = 1; canRepeat && repeats <= 2; ++repeats) {
            holdUp.repeats = repeats;
            for (const auto &gaps : {std::make_pair(25, 0), std::make_pair(25, 1),
                                     std::make_pair(25, 26), std::make_pair(92, 66)}) {
                holdUp.secondAfterMs = gaps.first;
                holdUp.keptAfterMs = gaps.second;
                ways << holdUp;
            }
        }
    }
    return ways;
}

// The hold-ups of a pattern in a code of `keys` keys and its Return.
QVector<QVector<HoldUp>> holdUpsOf(const QString &pattern, int keys, int repeatDelayMs)
{
    QVector<QVector<HoldUp>> all;
    const int lastKey = keys + 1;
    if (pattern == QLatin1String("held up")) {
        for (int key = 1; key <= lastKey; ++key)
            for (const int ms : {100, 299, 301, 400, 700, 1000})
                for (const HoldUp &way : goingOn({pressOf(key), ms}, ms >= repeatDelayMs))
                    all << QVector<HoldUp>{way};
    } else if (pattern == QLatin1String("held up then starved")) {
        for (int key = 1; key <= lastKey; ++key)
            for (const int ms : {200, 301, 400, 700})
                for (const int sliverMs : {10, 30, 45})
                    for (const int perSliver : {1, 2, 3})
                        for (int repeats = 0; repeats <= (ms >= repeatDelayMs ? 2 : 0);
                             ++repeats) {
                            HoldUp holdUp{pressOf(key), ms, true, sliverMs, perSliver};
                            holdUp.repeats = repeats;
                            all << QVector<HoldUp>{holdUp};
                        }
    } else if (pattern == QLatin1String("chopped")) {
        for (int key = 1; key <= lastKey; ++key)
            for (const int ms : {400, 700})
                for (const int other : {key - 2, key - 1, key + 1, key + 2})
                    for (const int otherMs : {60, 200, 299, 400}) {
                        if (other < 1 || other > lastKey)
                            continue;
                        for (int repeats = 0; repeats <= (ms >= repeatDelayMs ? 2 : 0);
                             ++repeats) {
                            HoldUp longer{pressOf(key), ms};
                            longer.repeats = repeats;
                            HoldUp shorter{pressOf(other), otherMs};
                            shorter.repeats = otherMs >= repeatDelayMs ? 1 : 0;
                            all << QVector<HoldUp>{longer, shorter};
                            // And once more held up short between two keys.
                            if (key + 3 <= lastKey)
                                all << QVector<HoldUp>{longer, shorter,
                                                       HoldUp{releaseOf(key + 3), 150}};
                        }
                    }
    } else if (pattern == QLatin1String("chopped fine")) {
        // Held up 150 ms between the keys of every pair, so that no three
        // keys come at a scanner's pace, and long with a key down.
        for (int key = 1; key <= lastKey; ++key)
            for (const int ms : {400, 700})
                for (int repeats = 0; repeats <= (ms >= repeatDelayMs ? 2 : 0); ++repeats) {
                    HoldUp longer{pressOf(key), ms};
                    longer.repeats = repeats;
                    QVector<HoldUp> holdUps{longer};
                    for (int pair = 2; pair < lastKey; pair += 2)
                        holdUps << HoldUp{releaseOf(pair), 150};
                    all << holdUps;
                }
    } else if (pattern == QLatin1String("between keys")) {
        // After the key numbered key was let go: 0 before the first key, the
        // code's length before the Return.
        for (int key = 0; key <= keys; ++key)
            for (const int ms : {100, 299, 301, 400, 700, 1000})
                for (const bool apart : {false, true}) {
                    HoldUp holdUp{key == 0 ? -1 : releaseOf(key), ms};
                    holdUp.keptApart = apart;
                    all << QVector<HoldUp>{holdUp};
                }
    }
    return all;
}

} // namespace

// A scan with the X server held up anywhere in it: with a key down (each of
// the code's and its Return), between two keys (before the first, before
// the Return), held up once, held up and then starved of processor time so
// that it hands what it kept over in slivers, or chopped by hold-ups under
// and over 300 ms; with the key held down repeated no, one or two times
// where the hold-up is as long as the repeat delay, also with the scan
// chopped so fine that no three of its keys come at a scanner's pace; the
// scanner letting each key go 5 ms after its press or as the next goes
// down. With the server's word and without, the scan comes out whole or is
// not vouched for: no scan, its Return left to the operator and its text no
// scan to search. Never a part of the code, never a key more.
void TestSubjectRules::scanHeldUpAnywhere_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("serverTells");
    for (const char *pattern :
         {"held up", "held up then starved", "chopped", "chopped fine", "between keys"})
        for (const int delay : {250, 660})
            for (const bool tells : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, repeat delay %2, %3")
                                             .arg(QLatin1String(pattern))
                                             .arg(delay)
                                             .arg(tells ? QStringLiteral("the server's word")
                                                        : QStringLiteral("the stamps alone"))))
                    << pattern << delay << tells;
}

void TestSubjectRules::scanHeldUpAnywhere()
{
    QFETCH(QString, pattern);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, serverTells);
    HeldUpServer server(repeatDelayMs, serverTells);
    int played = 0;
    // Each kind of fault, how often, and the first sequence that showed it.
    QMap<QString, QPair<int, QString>> faults;
    // A doubled key after the first, a doubled first key, and capitals.
    for (const QString &code : {QStringLiteral("S10000001"), QStringLiteral("00120001"),
                                QStringLiteral("S1000D0004")}) {
        for (const int releaseMs : {5, 25}) {
            for (const QVector<HoldUp> &holdUps : holdUpsOf(pattern, code.size(), repeatDelayMs)) {
                const QVector<HandedOver> events = server.handOver(code, releaseMs, holdUps);
                const int returns = int(std::count_if(events.begin(), events.end(),
                                                      [](const HandedOver &e) {
                                                          return e.down && e.key == "Return";
                                                      }));
                const QStringList why =
                    wrongOutcome(feedHandedOver(events, repeatDelayMs, serverTells), code,
                                 returns, serverTells, pattern == QLatin1String("chopped fine"));
                ++played;
                if (why.isEmpty())
                    continue;
                QPair<int, QString> &fault = faults[why.first()];
                if (fault.first++ == 0)
                    fault.second = QStringLiteral("%1 for %2: %3")
                                       .arg(why.last(), code, namesOf(events).join(' '));
            }
        }
    }
    qInfo("%d sequences", played);
    QStringList shown;
    for (auto fault = faults.cbegin(); fault != faults.cend(); ++fault)
        shown << QStringLiteral("%1: %2 sequences, such as %3")
                     .arg(fault.key())
                     .arg(fault.value().first)
                     .arg(fault.value().second);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("Of %1 sequences:\n%2")
                                              .arg(played)
                                              .arg(shown.join('\n'))));
}

// S10000001 with the X server held up 400 ms after its first keys, the keys
// reaching the field after a real pause: with the 1 down, what it kept
// handed over in slivers 30 ms apart (so the list search and the editor saw
// 0000001 scanned); with the S down, repeated twice (so the stamps alone
// read SS10000001). No scan, the Return left to the operator, the text no
// scan to search; with the server's word every key the scanner sent.
void TestSubjectRules::scanHeldUpAfterItsFirstKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("serverTells");
    QTest::addColumn<QString>("shown");
    QStringList slivers{"S", "S^+5", "1+20", "1^~+400", "0+0"};
    for (int i = 0; i < 5; ++i)
        slivers << "0^+30"
                << "0*+0";
    slivers << "0^+30"
            << "1+0"
            << "1^+30"
            << "Return+0";
    for (const bool tells : {true, false})
        for (const int delay : {660, 250})
            QTest::newRow(qPrintable(QStringLiteral("with the 1 down, slivers 30 ms apart, repeat "
                                                    "delay %1, %2")
                                         .arg(delay)
                                         .arg(tells ? "the server's word" : "the stamps alone")))
                << slivers << delay << tells << "S10000001";
    QStringList twice{"S", "S^~+400", "S*+0", "S^+25", "S*+0", "S^+0", "1+0", "1^+0", "0+0"};
    for (int i = 0; i < 5; ++i)
        twice << "0^+0"
              << "0*+0";
    twice << "0^+0"
          << "1+0"
          << "1^+0"
          << "Return+0";
    QTest::newRow("with the S down, repeated twice, the stamps alone")
        << twice << 250 << false << "SS10000001";
    // The server's word: its repeats are presses without a release.
    QStringList twiceTold{"S", "S~+400", "S+25", "S^+0", "1+0", "1^+0", "0+0"};
    for (int i = 0; i < 5; ++i)
        twiceTold << "0^+0"
                  << "0*+0";
    twiceTold << "0^+0"
              << "1+0"
              << "1^+0"
              << "Return+0";
    QTest::newRow("with the S down, repeated twice, the server's word")
        << twiceTold << 250 << true << "S10000001";
}

void TestSubjectRules::scanHeldUpAfterItsFirstKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, serverTells);
    QFETCH(QString, shown);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, repeatDelayMs, 25, serverTells);
    QCOMPARE(typed.scanned, QString());
    QCOMPARE(typed.swallowedReturns, 1);
    QVERIFY(!typed.vouched);
    QCOMPARE(typed.field, shown);
}

// The keys with each let go before the next is pressed: 5 ms after its
// press where the next comes 5 ms or more later, else at once.
static QStringList letGo(const QStringList &keys)
{
    QStringList events;
    QString release;
    for (const QString &key : keys) {
        const int plus = key.lastIndexOf(QLatin1Char('+'));
        const QString name = plus > 0 ? key.left(plus) : key;
        int gap = plus > 0 ? key.mid(plus + 1).toInt() : 3;
        if (!release.isEmpty()) {
            const int after = gap >= 5 ? 5 : 0;
            events << release + QStringLiteral("^+%1").arg(after);
            gap -= after;
        }
        events << name + QStringLiteral("+%1").arg(gap);
        release = name.endsWith(QLatin1Char('*')) ? name.chopped(1) : name;
    }
    events << release + QStringLiteral("^+5");
    return events;
}

// The ordinary keys a field gets, with the X server's word and without: a
// scan, a scan with doubled characters Qt flags, capitals with Shift, a
// person's typing and Return, a scan after a person's edit or after the
// person's Return. A scan is vouched for and its Return does its work; a
// person's Return acts.
void TestSubjectRules::ordinaryKeysEitherWay_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("serverTells");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("swallowedReturns");
    const QString none;
    const struct {
        const char *name;
        QStringList keys;
        const char *shown;
        const char *scanned;
        int swallowedReturns;
    } cases[] = {
        {"a scan at 25 ms", keysThenReturn(QStringLiteral("S10000001"), 25), "S10000001",
         "S10000001", 1},
        {"a scan whose 00 Qt flags", keysThenReturn(QStringLiteral("S10000001"), 25, true),
         "S10000001", "S10000001", 1},
        {"capitals with Shift at one stamp",
         shiftedKeysThenReturn(QStringLiteral("ZY2026A001"), 25), "ZY2026A001", "ZY2026A001", 1},
        {"a person's keys and Return", {"S", "1+200", "2+200", "Return+300"}, "S12", "", 0},
        {"a scan 400 ms after a person's BackSpace",
         QStringList{"a+200", "b+200", "BackSpace+200"} + [] {
             QStringList scan = keysThenReturn(QStringLiteral("987"), 20);
             scan[0] = QStringLiteral("9+400");
             return scan;
         }(),
         "a987", "987", 1},
        {"a scan 400 ms after a person's Ctrl+A",
         QStringList{"a+200", "Ctrl+A+200"} + [] {
             QStringList scan = keysThenReturn(QStringLiteral("S10000001"), 25);
             scan[0] = QStringLiteral("S+400");
             return scan;
         }(),
         "aS10000001", "S10000001", 1},
        {"a scan 1 s after a person's Return",
         QStringList{"S", "1+200", "2+200", "Return+300"} + [] {
             QStringList scan = keysThenReturn(QStringLiteral("S10000001"), 25);
             scan[0] = QStringLiteral("S+1000");
             return scan;
         }(),
         "S12S10000001", "S10000001", 1},
    };
    for (const auto &c : cases)
        for (const bool tells : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(c.name),
                tells ? QStringLiteral("the server's word") : QStringLiteral("the stamps alone"))))
                << letGo(c.keys) << tells << QString::fromLatin1(c.shown)
                << (*c.scanned ? QString::fromLatin1(c.scanned) : none) << c.swallowedReturns;
}

void TestSubjectRules::ordinaryKeysEitherWay()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, serverTells);
    QFETCH(QString, shown);
    QFETCH(QString, scanned);
    QFETCH(int, swallowedReturns);
    const TypedKeys typed = typeKeys(keys, 1000000, 0, 660, 25, serverTells);
    QCOMPARE(typed.field, shown);
    QCOMPARE(typed.scanned, scanned);
    QCOMPARE(typed.swallowedReturns, swallowedReturns);
    QVERIFY(typed.vouched);
}

QTEST_MAIN(TestSubjectRules)
#include "tst_subjectrules.moc"
