/*
 * Checks on real files in a temporary folder that settings are read from ini text as Qt's
 * QSettings reads them, and that a save touches no more of a file than the keys it sets. A typical
 * test plants bytes, opens a SettingsFile on them, reads or sets keys, saves, and compares the raw
 * bytes on the disk, or Qt's own reading of them, with what is expected. Where parsing and
 * serialising alone matter, IniText is used with no file behind it. Other tests put a size limit,
 * a link, a FIFO or a folder in the way of a save and expect a failure with the old content left
 * as it was. Many saves stand in an inner block, because the destructor can write as well as
 * flush().
 */
#include "common/HostilePictures.h"
#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "common/HugePicture.h"
#include "common/IniText.h"
#include "common/QtIniReader.h"
#include "common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using HostilePictures::endsWithoutWaitingOn;
using HostilePictures::makeFifo;

namespace {

// A file as the station's earlier versions and people leave them: groups out
// of order, comments, CR LF ends, blanks around "=", escaped Chinese texts.
const QByteArray kHandWritten =
    "; kept by hand\r\n"
    "[Report_Info]\r\n"
    "FontFamily=\\x5b8b\\x4f53\r\n"
    "TestDoctor_Rename = 测试医师\r\n"
    "\r\n"
    "[Report_Head]\n"
    "Text=\"<p>XXX医院, 听力测试报告</p>\"\n"
    "Logo_Width_Offset=0\n"
    "\n"
    "[Transfer]\n"
    "FTPPW=ab,cd\n"
    "HL7IP=127.0.0.1\n";

// A value line in Qt's streamed form, every byte written as Qt escapes it.
QByteArray streamedLine(const QByteArray &key, const QByteArray &bytes)
{
    // Two hex digits are kept for small bytes too, so 9 becomes \x09. The cast to uchar stops
    // bytes from 0x80 up from being widened to negative numbers where char is signed.
    QByteArray line = key + "=@Variant(";
    for (const char c : bytes)
        line += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return line + ")";
}

// Gives the permission bits of the path itself, without following a link, or -1 when it cannot be
// examined. The mask drops the file type, so a regular file of mode 0100600 gives 0600.
int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The type numbers and counts inside "@Variant(...)" stand in QDataStream's default order, highest
// byte first, so the rows below build their payloads from this.
QByteArray bigEndian32(quint32 value)
{
    return HugePicture::bigEndian(value);
}

// Cuts one group out of the file, from the first place its header is found to the next line that
// starts with "[". Line ends inside the group stay, so a CR LF turned into LF shows up in a
// compare; blanks and line ends around the group are trimmed, so the empty lines between groups do
// not count.
QString groupBytesOf(const QByteArray &file, const QByteArray &header)
{
    const int start = file.indexOf(header);
    // A header that is not found gives an empty text.
    if (start < 0)
        return QString();
    // Without a further group, next is negative and mid() with a length of -1 takes everything to
    // the end of the file.
    const int next = file.indexOf("\n[", start + 1);
    return QString::fromUtf8(file.mid(start, next < 0 ? -1 : next - start)).trimmed();
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in "_data" fills the table for
// the test of the same name, which then runs once for every row and fetches its columns by name.
class TestSettingsFile : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files planted by one test are still there for the next.
    // Every test therefore uses file names of its own; some of them, such as the one for new.ini,
    // need their file not to exist yet.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // Values written by Qt's own ini writer read back the same, and a file
    // written here from the same values is the same bytes.
    void sameFormatAsQt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("chinese") << QVariant(QStringLiteral("宋体"));
        QTest::newRow("comma and quote")
            << QVariant(QStringLiteral("a,b \"c\"; d=e"));
        QTest::newRow("semicolon alone") << QVariant(QStringLiteral("SimSun;old font"));
        QTest::newRow("blanks at the ends") << QVariant(QStringLiteral("  spaced  "));
        // The "e" after character 1 is a hex digit. A hex escape runs on over the digits behind
        // it, so an "e" written plainly after "\x1" would be read back as part of "\x1e"; it has
        // to be escaped too.
        QTest::newRow("controls and backslash")
            << QVariant(QStringLiteral("a\tb\nc\\d") + QChar(1) + QStringLiteral("e"));
        // A leading "@" marks typed values such as "@Rect(...)" in Qt's format, so a text that
        // starts with one is written with the sign doubled.
        QTest::newRow("at sign") << QVariant(QStringLiteral("@x"));
        QTest::newRow("rich text")
            << QVariant(QStringLiteral("<p style=\"font-size:32pt\">XXX医院</p>"));
        QTest::newRow("int") << QVariant(42);
        QTest::newRow("double") << QVariant(1.5);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b c")});
        // Qt writes an empty list as "@Invalid()", which tells it apart from a list that holds one
        // empty text.
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xfezz", 4));
        // The length is given because the constructor would otherwise stop at the NUL.
        QTest::newRow("bytes with a NUL") << QVariant(QByteArray("a\0b", 3));
        QTest::newRow("rect") << QVariant(QRect(1, 2, 3, 4));
        // Float, short and unsigned char have no text form of their own in Qt's format and are
        // written as "@Variant(...)" with the streamed bytes. These three rows keep that form
        // readable, while streamedValuesOfOtherTypesStayText() checks what must not be decoded.
        QTest::newRow("float") << QVariant(1.5f);
        QTest::newRow("short") << QVariant::fromValue<short>(-7);
        QTest::newRow("unsigned char") << QVariant::fromValue<uchar>(200);
        QTest::newRow("empty") << QVariant(QString());
    }
    void sameFormatAsQt()
    {
        QFETCH(QVariant, value);
        const QString qtFile = path(QStringLiteral("qt.ini"));
        // The rows share this name, so the file of the row before is removed and Qt starts from
        // nothing.
        QFile::remove(qtFile);
        {
            // The block ends before the file is read: QSettings writes its pending values at the
            // latest in its destructor.
            QSettings qt(qtFile, QSettings::IniFormat);
            // Without the codec Qt would write 中文 as hex escapes instead of UTF-8, and the byte
            // compare at the end would fail.
            qt.setIniCodec("UTF-8");
            qt.setValue(QStringLiteral("Group/Key"), value);
            qt.setValue(QStringLiteral("Top"), QStringLiteral("中文"));
        }
        QSettings qtRead(qtFile, QSettings::IniFormat);
        qtRead.setIniCodec("UTF-8");
        IniText read;
        QVERIFY(read.parse(fileBytes(qtFile)));
        // Qt's reader gives back its own cached copy: compared as written.
        QCOMPARE(IniText::escapedValue(read.value(QStringLiteral("Group/Key"))),
                 IniText::escapedValue(qtRead.value(QStringLiteral("Group/Key"))));
        // The escaped forms alone would not show what a caller gets, so the plain texts are
        // compared as well.
        QCOMPARE(read.value(QStringLiteral("Group/Key")).toString(),
                 qtRead.value(QStringLiteral("Group/Key")).toString());
        QCOMPARE(read.value(QStringLiteral("Top")).toString(), QStringLiteral("中文"));

        // The two keys are set in the opposite order to the one used with Qt above, and the bytes
        // must match all the same.
        IniText written;
        written.setValue(QStringLiteral("Top"), QStringLiteral("中文"));
        written.setValue(QStringLiteral("Group/Key"), value);
        QCOMPARE(QString::fromUtf8(written.serialise()), QString::fromUtf8(fileBytes(qtFile)));
    }

    // A streamed value of a type the station never writes is damaged: read as
    // the text it stands as, never decoded (a list whose count takes all
    // memory, a picture of any size), and kept byte for byte by a save.
    void streamedValuesOfOtherTypesStayText_data()
    {
        QTest::addColumn<QByteArray>("line");
        // 0x7fffffff is 2147483647, the largest count a signed 32-bit number holds. No items
        // follow it, so a reader that believed the count would reserve room for data that is not
        // there.
        const QByteArray allItems = bigEndian32(0x7fffffff);
        // The escapes are typed out here instead of built by streamedLine(): the first four bytes
        // are the type number 9, the next four the count 0x7fffffff.
        QTest::newRow("list of 2^31 items, as found")
            << QByteArray("K=@Variant(\\x00\\x00\\x00\\x09\\x7f\\xff\\xff\\xff)");
        QTest::newRow("list of 2^31 items") << streamedLine("K", bigEndian32(9) + allItems);
        QTest::newRow("type 71 of 2^31 points") << streamedLine("K", bigEndian32(71) + allItems);
        QTest::newRow("text list of 2^31 texts") << streamedLine("K", bigEndian32(11) + allItems);
        QTest::newRow("map") << streamedLine("K", bigEndian32(8) + allItems);
        QTest::newRow("text") << streamedLine("K", bigEndian32(10) + bigEndian32(2) + "\0a");
        QTest::newRow("date and time") << streamedLine("K", bigEndian32(16) + QByteArray(13, 1));
        QTest::newRow("user type") << streamedLine("K", bigEndian32(127) + bigEndian32(4) + "Evil");
        // 0x3fc00000 is 1.5 as an IEEE single, so this is a whole float with one byte too many.
        // The stray byte alone has to make it text, while the "float" row of sameFormatAsQt() must
        // still read as 1.5.
        QTest::newRow("float with bytes after it")
            << streamedLine("K", bigEndian32(135) + bigEndian32(0x3fc00000) + "x");
        // One byte of the four a float needs.
        QTest::newRow("float cut short") << streamedLine("K", bigEndian32(135) + "\x3f");
        QTest::newRow("no type") << streamedLine("K", "\0\0");
        // Gone when this function returns. The row holds the picture's bytes and not its path, so
        // the test does not need the folder any more.
        QTemporaryDir pictures;
        const QString png = pictures.filePath(QStringLiteral("huge.png"));
        if (HugePicture::write(png, 20000, 20000))
            QTest::newRow("picture of 20000 x 20000")
                << streamedLine("K", bigEndian32(70) + bigEndian32(1) + fileBytes(png));
    }
    // Reads the line through SettingsFile and through IniText, which must agree, then saves
    // changes around it and looks for the very same line in the file.
    void streamedValuesOfOtherTypesStayText()
    {
        QFETCH(QByteArray, line);
        const QString file = path(QStringLiteral("junk.ini"));
        const QByteArray junk = "[Junk]\n" + line + "\nOther=1\n";
        plantFile(file, "[A]\nb=1\n\n" + junk);
        {
            SettingsFile settings(file);
            const QVariant value = settings.value(QStringLiteral("Junk/K"));
            // The type is checked first, since a decoded list, map or picture would carry a type
            // of its own.
            QCOMPARE(value.userType(), int(QMetaType::QString));
            QVERIFY(value.toString().startsWith(QLatin1String("@Variant(")));
            IniText text;
            QVERIFY(text.parse(fileBytes(file)));
            QCOMPARE(text.value(QStringLiteral("Junk/K")), value);
            // One change is in another group and one on the line right below K, so the damaged
            // line has to survive both a save elsewhere and the rewriting of its neighbour.
            settings.setValue(QStringLiteral("A/b"), 2);
            settings.setValue(QStringLiteral("Junk/Other"), 2);
            QVERIFY(settings.flush());
        }
        // Searched with its line ends, so the line must still stand alone and whole, with the
        // escapes spelled as they were planted.
        QVERIFY2(fileBytes(file).contains("\n" + line + "\n"), fileBytes(file).constData());
        QCOMPARE(SettingsFile(file).value(QStringLiteral("Junk/Other")).toInt(), 2);
    }

    // The first "/" parts the group from the key and any later one becomes a backslash, so
    // "Group/key with space%/sub" is written under [Group] as "key%20with%20space%25\sub". A group
    // really named General becomes [%General], because [General] is where the top-level keys go.
    // Characters past Latin-1 become %U and four hex digits: 名 is U+540D, hence %U540D. Parsing
    // the result must give back the same keys.
    void keysAreEscapedAsQtEscapesThem()
    {
        IniText text;
        text.setValue(QStringLiteral("Group/key with space%/sub"), 1);
        text.setValue(QStringLiteral("General/g"), 2);
        text.setValue(QStringLiteral("名字/键"), 3);
        const QByteArray bytes = text.serialise();
        QVERIFY(bytes.contains("key%20with%20space%25\\sub=1"));
        QVERIFY(bytes.contains("[%General]\ng=2"));
        QVERIFY(bytes.contains("[%U540D%U5B57]\n%U952E=3"));
        IniText back;
        QVERIFY(back.parse(bytes));
        QCOMPARE(back.keys(), text.keys());
    }

    // Only the changed key's line is written anew; every other group stays
    // byte for byte, comments and line ends included.
    void untouchedGroupsStayByteForByte()
    {
        // The text is parsed and serialised in memory, so the compares below see exactly what
        // IniText makes of it.
        IniText text;
        QVERIFY(text.parse(kHandWritten));
        QCOMPARE(text.value(QStringLiteral("Report_Info/FontFamily")).toString(),
                 QStringLiteral("宋体"));
        QCOMPARE(text.value(QStringLiteral("Report_Info/TestDoctor_Rename")).toString(),
                 QStringLiteral("测试医师"));
        QCOMPARE(text.value(QStringLiteral("Report_Head/Text")).toString(),
                 QStringLiteral("<p>XXX医院, 听力测试报告</p>"));

        text.setValue(QStringLiteral("Report_Head/Logo_Width_Offset"), 12);
        // Setting the value a key already has must not touch its line. Written anew, the
        // \x5b8b\x4f53 of the file would turn into plain UTF-8: the same value, but other bytes,
        // and the compare of [Report_Info] would fail.
        text.setValue(QStringLiteral("Report_Info/FontFamily"), QStringLiteral("宋体")); // unchanged
        const QByteArray out = text.serialise();
        QCOMPARE(groupBytesOf(out, "[Report_Info]"), groupBytesOf(kHandWritten, "[Report_Info]"));
        QCOMPARE(groupBytesOf(out, "[Transfer]"), groupBytesOf(kHandWritten, "[Transfer]"));
        QCOMPARE(groupBytesOf(out, "[Report_Head]"),
                 QStringLiteral("[Report_Head]\nText=\"<p>XXX医院, 听力测试报告</p>\"\n"
                                "Logo_Width_Offset=12"));
        // The group compares above trim what lies around a group; this one covers every byte, with
        // the opening comment, the empty lines and the mix of CR LF and LF ends.
        QCOMPARE(out, QByteArray(kHandWritten).replace("Logo_Width_Offset=0", "Logo_Width_Offset=12"));
    }

    // An unquoted ";" starts a comment, as Qt reads the format; inside quotes
    // or escaped it is part of the value.
    void semicolonsReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::newRow("comment after a value") << QByteArray("FontFamily=SimSun ; old font");
        QTest::newRow("no blanks") << QByteArray("FontFamily=SimSun;old");
        QTest::newRow("quoted") << QByteArray("FontFamily=\"SimSun ; old\"");
        QTest::newRow("quoted, then a comment") << QByteArray("FontFamily=\"Sim;Sun\" ; old");
        QTest::newRow("escaped") << QByteArray("FontFamily=Sim\\;Sun");
        // The escaped quote does not close the quoted part, so the first ";" still belongs to the
        // value and the second one starts the comment.
        QTest::newRow("escaped quote") << QByteArray("FontFamily=\"a\\\";b\" ; c");
        QTest::newRow("partly quoted") << QByteArray("FontFamily=x\"y;z\"w ; q");
        QTest::newRow("list") << QByteArray("FontFamily=a, b ; c, d");
        QTest::newRow("only a comment") << QByteArray("FontFamily= ; none\nFontBold=1");
        // A backslash at the end of a value line joins the next line to it. Here it ends a comment
        // instead, and the FontBold line shows whether it was taken for a joined line.
        QTest::newRow("comment ending in a backslash")
            << QByteArray("FontFamily=SimSun ; old\\\nFontBold=1");
        // The comment swallows the equals sign, so "Font" is left as a line without one.
        QTest::newRow("before the equals sign") << QByteArray("Font;Family=SimSun\nFontBold=1");
    }
    // Qt is the reference here: no expected values are written down, and both readers get the same
    // file.
    void semicolonsReadAsQtReadsThem()
    {
        QFETCH(QByteArray, lines);
        // Qt keeps each file it has read: a file for each row.
        const QString file =
            path(QStringLiteral("semicolon %1.ini").arg(QString::fromLatin1(QTest::currentDataTag())));
        plantFile(file, "[Report_Info]\n" + lines + '\n');
        QSettings qt(file, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        const SettingsFile ours(file);
        QStringList keys = qt.allKeys();
        // Lists are compared in order, so allKeys() of SettingsFile has to give its keys sorted.
        keys.sort();
        QCOMPARE(ours.allKeys(), keys);
        for (const QString &key : keys) {
            QCOMPARE(IniText::escapedValue(ours.value(key)), IniText::escapedValue(qt.value(key)));
            // Left out for lists: Qt splits "a, b" at the comma, while text() gives the value as
            // one text, commas included, as passwordsReadAsOneText() shows.
            if (qt.value(key).userType() == QMetaType::QString)
                QCOMPARE(ours.text(key), qt.value(key).toString());
        }
    }

    // A group given twice is one group: a save elsewhere in the file keeps
    // the keys of both its blocks.
    void aGroupGivenTwiceKeepsBothBlocksThroughASave()
    {
        const QString file = path(QStringLiteral("twice.ini"));
        plantFile(file, "[Print]\nPrinter=PDF\n\n[Test]\nLetter=0\n\n[Print]\nPaperId=2\n");
        {
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("Test/Letter"), 1);
            QVERIFY(settings.flush());
        }
        const QByteArray saved = fileBytes(file);
        // The two [Print] blocks are not joined into one; each stays where it stood, and the
        // [Test] line between them is the one that changes.
        QCOMPARE(saved, QByteArray("[Print]\nPrinter=PDF\n\n[Test]\nLetter=1\n\n[Print]\nPaperId=2\n"));
        const SettingsFile after(file);
        QCOMPARE(after.value(QStringLiteral("Print/Printer")).toString(), QStringLiteral("PDF"));
        QCOMPARE(after.value(QStringLiteral("Print/PaperId")).toString(), QStringLiteral("2"));
        QCOMPARE(after.value(QStringLiteral("Test/Letter")).toString(), QStringLiteral("1"));
    }

    // A password may hold a comma, which the format otherwise reads as the mark between list
    // items. text() must give it whole.
    void passwordsReadAsOneText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << QByteArray("PW=ab,cd") << "ab,cd";
        // The blank after the comma is part of the text, the one at the end of the line is not.
        QTest::newRow("comma and blank") << QByteArray("PW=ab, cd ") << "ab, cd";
        QTest::newRow("quoted") << QByteArray("PW=\"ab,cd\"") << "ab,cd";
        // \x62 is "b", and the comma ends the escape because it is no hex digit, which gives
        // "ab,c".
        QTest::newRow("escaped") << QByteArray("PW=a\\x62,c") << "ab,c";
        QTest::newRow("plain") << QByteArray("PW=580937") << "580937";
    }
    void passwordsReadAsOneText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        // Planted anew under the same name for every row, so each row also needs its file read
        // from the disk and not from an earlier copy.
        plantFile(path(QStringLiteral("pw.ini")), "[Transfer]\n" + line + '\n');
        SettingsFile file(path(QStringLiteral("pw.ini")));
        QCOMPARE(file.text(QStringLiteral("Transfer/PW")), text);
        // The same key must be found by its full name and by its short name inside the group.
        file.beginGroup(QStringLiteral("Transfer"));
        QCOMPARE(file.text(QStringLiteral("PW")), text);
    }

    void readingNeverCreatesTheFile()
    {
        // Neither the file nor the folder it would lie in exists.
        const QString missing = path(QStringLiteral("missing/none.ini"));
        {
            SettingsFile file(missing);
            QVERIFY(!file.contains(QStringLiteral("A/b")));
            QCOMPARE(file.value(QStringLiteral("A/b"), 7).toInt(), 7);
            // With nothing set there is nothing to write, so this succeeds although the file is
            // not there.
            QVERIFY(file.flush());
        }
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(!QFileInfo::exists(QFileInfo(missing).path()));
        // Here the folder does exist, so a destructor that wrote without need would be able to
        // leave a file behind.
        const QString here = path(QStringLiteral("none.ini"));
        { SettingsFile file(here); }
        QVERIFY(!QFileInfo::exists(here));
    }

    // Qt keeps one parsed copy of each file per process: a plain reader
    // without the UTF-8 codec used to make every later save garble the file.
    void aPlainQtReaderBeforehandGarblesNothing()
    {
        const QString file = path(QStringLiteral("cache.ini"));
        plantFile(file, kHandWritten);
        {
            // Asking for the keys makes Qt parse the file without the codec. The reader is gone
            // before SettingsFile opens the file, so what could do harm is the copy Qt keeps.
            QSettings plain(file, QSettings::IniFormat);
            QVERIFY(!plain.allKeys().isEmpty());
        }
        {
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("Transfer/HL7IP"), QStringLiteral("10.0.0.1"));
            QVERIFY(settings.flush());
        }
        const QByteArray out = fileBytes(file);
        // [Transfer] is left out, as its HL7IP line is the one changed. The other two hold Chinese
        // texts, as escapes and as UTF-8, where a wrong codec would show.
        QCOMPARE(groupBytesOf(out, "[Report_Info]"), groupBytesOf(kHandWritten, "[Report_Info]"));
        QCOMPARE(groupBytesOf(out, "[Report_Head]"), groupBytesOf(kHandWritten, "[Report_Head]"));
        SettingsFile again(file);
        QCOMPARE(again.value(QStringLiteral("Report_Info/TestDoctor_Rename")).toString(),
                 QStringLiteral("测试医师"));
    }

    // A group line without its "]" opens a group as Qt reads it (a format
    // error all the same); a save keeps it where it stands.
    void aBrokenGroupLineIsReadAsQtReadsItAndKept()
    {
        const QString file = path(QStringLiteral("broken.ini"));
        // "[broken" has no keys and so never shows in allKeys(). "[also broken" ends the group B,
        // so y belongs to it and B is empty.
        const QByteArray bytes = "\n[broken\n[A]\nx=1\n\n[B]\n[also broken\ny=2\n";
        plantFile(file, bytes);
        SettingsFile settings(file);
        QCOMPARE(settings.status(), SettingsFile::FormatError);
        QCOMPARE(settings.allKeys(), QStringList({QStringLiteral("A/x"), QStringLiteral("also broken/y")}));
        settings.setValue(QStringLiteral("B/z"), 3);
        // A format error does not stop a save. The new key goes right below its "[B]" line; put
        // further down, it would fall into "also broken".
        QVERIFY(settings.flush());
        QCOMPARE(fileBytes(file), QByteArray("\n[broken\n[A]\nx=1\n\n[B]\nz=3\n[also broken\ny=2\n"));
    }

    // A file with a damaged line was read: with nothing to write, a flush
    // fails nothing and names no problem, and the file stays as it is.
    void nothingToWriteToADamagedFileIsNoFailure()
    {
        const QString file = path(QStringLiteral("damaged.ini"));
        // The last line has no equals sign, which is what makes the file damaged.
        const QByteArray bytes = "[A]\nx=1\nnot a key\n";
        plantFile(file, bytes);
        SettingsFile settings(file);
        QCOMPARE(settings.status(), SettingsFile::FormatError);
        QString problem;
        QVERIFY(settings.flush(&problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(fileBytes(file), bytes);
    }

    // A save changes the lines of the keys it sets and no other byte; Qt's
    // reader reads every other key as before.
    void aSaveChangesOnlyTheKeysItSets_data()
    {
        // The test sets the key of every row to 1, so the last column is the file as it stood with
        // that one line changed or added.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // A new group is put in by name: Display comes before Site, with an empty line after it.
        // The old header keeps its backslash.
        QTest::newRow("group named with a backslash")
            << QByteArray("[Site\\Extra]\nx=1\n") << "Display/Language"
            << QByteArray("[Display]\nLanguage=1\n\n[Site\\Extra]\nx=1\n");
        // [Site/Extra] is not the group Site, so y must not land in it and gets a [Site] of its
        // own.
        QTest::newRow("group named with a slash")
            << QByteArray("[Site/Extra]\nx=1\n") << "Site/y"
            << QByteArray("[Site]\ny=1\n\n[Site/Extra]\nx=1\n");
        // The line before any group is a top-level key and stays as it is; no [General] header is
        // added above it.
        QTest::newRow("key with a backslash before any group")
            << QByteArray("a\\b=1\n[G]\ny=2\n") << "G/z"
            << QByteArray("a\\b=1\n[G]\ny=2\nz=1\n");
        QTest::newRow("key ending in a backslash")
            << QByteArray("[G]\nk\\ =1\nm=2\n") << "G/m" << QByteArray("[G]\nk\\ =1\nm=1\n");
        QTest::newRow("group holding only comments")
            << QByteArray("[A]\n; only a comment\n\n[B]\nb=2\n") << "B/b"
            << QByteArray("[A]\n; only a comment\n\n[B]\nb=1\n");
        // The new line goes behind the trailing comment of the line above and ends in LF, while
        // that line keeps its CR LF.
        QTest::newRow("comments before the first group")
            << QByteArray("; kept by hand\n# and this\n\n[B]\nb=2 ; why\r\n") << "B/c"
            << QByteArray("; kept by hand\n# and this\n\n[B]\nb=2 ; why\r\nc=1\n");
        QTest::newRow("key set where it stands, spacing kept")
            << QByteArray("[B]\n  b = 2\n") << "B/b" << QByteArray("[B]\n  b = 1\n");
        // The later line wins when a key is given twice, so b=4 is the value read and the line to
        // change. Changing b=2 instead would save without any effect.
        QTest::newRow("key given in two blocks: the one read changes")
            << QByteArray("[B]\nb=2\n[C]\nc=3\n[B]\nb=4\n") << "B/b"
            << QByteArray("[B]\nb=2\n[C]\nc=3\n[B]\nb=1\n");
        QTest::newRow("new key in Qt's order")
            << QByteArray("[B]\na=1\nc=3\n") << "B/b" << QByteArray("[B]\na=1\nb=1\nc=3\n");
        // The last line has to be ended first, or the new key would be glued to it as "a=1b=1".
        QTest::newRow("no line end at the end")
            << QByteArray("[B]\na=1") << "B/b" << QByteArray("[B]\na=1\nb=1\n");
        // A top-level key is written under [General], and that group goes above the others but
        // below the opening comment.
        QTest::newRow("top-level key before the first group")
            << QByteArray("; about\n[B]\na=1\n") << "Top"
            << QByteArray("; about\n[General]\nTop=1\n\n[B]\na=1\n");
    }
    void aSaveChangesOnlyTheKeysItSets()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        const QString file = path(QStringLiteral("own-lines.ini"));
        plantFile(file, before);
        {
            SettingsFile settings(file);
            settings.setValue(key, 1);
            QVERIFY(settings.flush());
        }
        QCOMPARE(fileBytes(file), after);
        // The expected bytes are checked as well: Qt's reading of the old file, with the one key
        // added or replaced, must equal its reading of the new one.
        QMap<QString, QByteArray> expected = QtIniReader::read(dir.path(), before);
        expected.insert(key, "1");
        QCOMPARE(QtIniReader::read(dir.path(), after), expected);
    }

    // A key removed takes its lines with it, every one Qt would read.
    void aRemovedKeyTakesOnlyItsOwnLines()
    {
        // B/b stands there twice. Both lines must go, or the one left would become the value
        // again. The comment behind the second is kept on a line of its own.
        IniText text;
        QVERIFY(text.parse("; top\n[B]\nb=1\n  c=2\nb=3 ; note\n\n[C]\nd=4\n"));
        text.remove(QStringLiteral("B/b"));
        QCOMPARE(text.serialise(), QByteArray("; top\n[B]\n  c=2\n; note\n\n[C]\nd=4\n"));
        // Given the name of a group, remove() takes its keys; the header line stays as an empty
        // group.
        text.remove(QStringLiteral("C"));
        QCOMPARE(text.serialise(), QByteArray("; top\n[B]\n  c=2\n; note\n\n[C]\n"));
        QCOMPARE(text.keys(), QStringList{QStringLiteral("B/c")});
    }

    // Two writers of one file: the second keeps what the first saved.
    void aLaterWriterKeepsTheEarlierSave()
    {
        // Both objects open the file before either saves, so the second knows nothing of A/y. Its
        // flush must take in the disk as it is by then and apply its own changes to that: z is
        // added, x goes, and y stays. Writing out what it had read would lose y.
        const QString file = path(QStringLiteral("two.ini"));
        plantFile(file, "[A]\nx=1\n");
        SettingsFile first(file);
        SettingsFile second(file);
        first.setValue(QStringLiteral("A/y"), QStringLiteral("第一"));
        second.setValue(QStringLiteral("B/z"), QStringLiteral("第二"));
        second.remove(QStringLiteral("A/x"));
        QVERIFY(first.flush());
        QVERIFY(second.flush());
        QCOMPARE(fileBytes(file), QByteArray("[A]\ny=第一\n\n[B]\nz=第二\n"));
    }

    // A read scope reads a file once; a write in it is seen by later readers
    // of the scope, and after it every reader reads the disk again.
    void aReadScopeReadsOnceAndForgetsWhatIsWritten()
    {
        const QString file = path(QStringLiteral("scope.ini"));
        const QString other = path(QStringLiteral("scope-other.ini"));
        plantFile(file, "[A]\nx=1\n");
        plantFile(other, "[B]\ny=1\n");
        {
            // Named so that it lives to the end of the block; a temporary would be gone at once.
            const SettingsReadScope scope;
            QCOMPARE(SettingsFile(file).value(QStringLiteral("A/x")).toString(),
                     QStringLiteral("1"));
            // The file is changed without SettingsFile. A reader in the scope still sees 1, which
            // shows that the disk was not read a second time.
            plantFile(file, "[A]\nx=2\n");
            QCOMPARE(SettingsFile(file).value(QStringLiteral("A/x")).toString(),
                     QStringLiteral("1"));
            {
                SettingsFile writer(file);
                writer.setValue(QStringLiteral("A/w"), QStringLiteral("写"));
                QVERIFY(writer.flush());
            }
            // The writer took in the disk's x=2 and saved on top of it.
            SettingsFile after(file);
            QCOMPARE(after.value(QStringLiteral("A/w")).toString(), QStringLiteral("写"));
            QCOMPARE(after.value(QStringLiteral("A/x")).toString(), QStringLiteral("2"));
            // Another file of the scope is read for itself.
            QCOMPARE(SettingsFile(other).value(QStringLiteral("B/y")).toString(),
                     QStringLiteral("1"));
            // Planted while the scope is still open and read after it, so a copy that outlived the
            // scope would show here as 2.
            plantFile(file, "[A]\nx=3\n");
        }
        QCOMPARE(SettingsFile(file).value(QStringLiteral("A/x")).toString(), QStringLiteral("3"));
    }

    // "c%5Cd" is a key with a real backslash in its name, whereas the backslash in "[A\e]" parts
    // the group e from the group A around it. Keys under [General] are listed as top-level ones,
    // without a group.
    void groupsAndKeysAsQtListsThem()
    {
        plantFile(path(QStringLiteral("g.ini")), "[General]\ntop=1\n[A]\nb=2\nc%5Cd=3\n[A\\e]\nf=4\n");
        SettingsFile file(path(QStringLiteral("g.ini")));
        // Slashes at the ends and doubled ones are dropped, so this is A/b.
        QCOMPARE(file.value(QStringLiteral("/A//b/")).toInt(), 2);
        QCOMPARE(file.childGroups(), QStringList({QStringLiteral("A")}));
        QCOMPARE(file.childKeys(), QStringList({QStringLiteral("top")}));
        file.beginGroup(QStringLiteral("A"));
        QCOMPARE(file.childKeys(), QStringList({QStringLiteral("b"), QStringLiteral("c\\d")}));
        QCOMPARE(file.childGroups(), QStringList({QStringLiteral("e")}));
        // Inside A these are b, c\d and e/f: keys of inner groups count.
        QCOMPARE(file.allKeys().size(), 3);
        // An empty key stands for the group that is open, so A goes with its inner group e, and
        // top alone is left.
        file.remove(QString());
        file.endGroup();
        QCOMPARE(file.allKeys(), QStringList({QStringLiteral("top")}));
    }

    // A full disk: the old file stays exactly as it was and the save says why.
    void aSaveThatCannotBeWrittenWholeKeepsTheOldFile()
    {
        const QString file = path(QStringLiteral("full.ini"));
        plantFile(file, kHandWritten);
        // Each of these characters takes three bytes in UTF-8, so the value comes to 60000 bytes,
        // far above the limit of 8192 set below.
        const QString big(20000, QChar(0x4e2d));
        QString problem;
        {
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("Report_Head/Text"), big);
            // Declared after settings and so destroyed before it. The destructor of settings runs
            // with the limit gone, and a second try there would succeed and fail the byte compare
            // below.
            const FileSizeLimit limit(8192);
            QVERIFY(!settings.flush(&problem));
            QCOMPARE(settings.status(), SettingsFile::AccessError);
            // Not tried again behind the caller's back.
        }
        QVERIFY2(problem.contains(QStringLiteral("full.ini")), qPrintable(problem));
        QCOMPARE(fileBytes(file), kHandWritten);
        // No half-written file may be left beside the old one. The names looked for start with a
        // dot, which QDir lists only when asked for hidden files.
        QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral(".full.ini*")},
                                            QDir::Files | QDir::Hidden),
                 QStringList());
        SettingsFile after(file);
        QCOMPARE(after.value(QStringLiteral("Report_Head/Logo_Width_Offset")).toInt(), 0);
    }

    // A link planted at the file is neither read nor written through.
    void aLinkIsNeitherReadNorWrittenThrough()
    {
        const QString victim = path(QStringLiteral("victim.txt"));
        plantFile(victim, "[A]\nsecret=1\n");
        const QString link = path(QStringLiteral("linked.ini"));
        QVERIFY(QFile::link(victim, link));
        SettingsFile settings(link);
        // The key is there in the file the link points to, so finding it would mean the link was
        // followed.
        QVERIFY(!settings.contains(QStringLiteral("A/secret")));
        settings.setValue(QStringLiteral("A/x"), 1);
        QString problem;
        QVERIFY(!settings.flush(&problem));
        QVERIFY2(problem.contains(QStringLiteral("符号链接")), qPrintable(problem));
        QCOMPARE(fileBytes(victim), QByteArray("[A]\nsecret=1\n"));
        // The failed save must not have replaced the link with a file either.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(SettingsFile::health(link), SettingsFile::Link);
        QVERIFY(SettingsFile::removeLink(link));
        // exists() follows links and the victim is still there, so a false here means that the
        // link itself is gone.
        QVERIFY(!QFileInfo::exists(link));
        QCOMPARE(fileBytes(victim), QByteArray("[A]\nsecret=1\n"));
    }

    // A FIFO or a folder in the file's place: nothing waits for a writer, the
    // defaults are read, the file is named with the reason, and nothing is
    // written to it.
    void aFileThatIsNotARegularFileIsNeitherReadNorWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    void aFileThatIsNotARegularFileIsNeitherReadNorWritten()
    {
        QFETCH(QString, kind);
        // A folder of its own, so that the list at the end can name everything in it.
        QTemporaryDir own;
        const QString file = own.filePath(QStringLiteral("system.ini"));
        if (kind == QLatin1String("fifo"))
            QVERIFY(makeFifo(file));
        else
            QVERIFY(QDir(own.path()).mkdir(QStringLiteral("system.ini")));
        QString problem;
        // These start as the opposite of what is expected, so work that never ran could not pass
        // the checks below.
        bool written = true;
        QVariant value;
        SettingsFile::Health health = SettingsFile::Sound;
        // Opening a FIFO to read can block until someone opens it to write. All the calls on the
        // file are therefore made inside the helper, and their results are checked after it has
        // returned.
        QVERIFY(endsWithoutWaitingOn(
            file,
            [&] {
                health = SettingsFile::health(file);
                SettingsFile settings(file);
                value = settings.value(QStringLiteral("Display/Language"), 7);
                settings.setValue(QStringLiteral("Display/Language"), 1);
                written = settings.flush(&problem);
            },
            60000));
        QCOMPARE(health, SettingsFile::NotAFile);
        QCOMPARE(value, QVariant(7));
        QVERIFY(!written);
        QVERIFY2(problem.contains(QDir::toNativeSeparators(file)) &&
                     problem.contains(QStringLiteral("不是普通文件")),
                 qPrintable(problem));
        // The FIFO or folder must still be what it was, neither removed nor replaced by a regular
        // file.
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(file).constData(), &st) == 0);
        QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
        // QDir::System is needed to have a FIFO listed at all. One entry means that the failed
        // save left no other file behind.
        QCOMPARE(QDir(own.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("system.ini")});
    }

    void newFilesAreTheOwnersOnly()
    {
        const QString file = path(QStringLiteral("new.ini"));
        {
            // There is no flush here: the destructor does the saving, so the permissions are read
            // after the block.
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("A/b"), 1);
        }
        // Qt also reports flags for the current user beside those of the owner. The mask leaves
        // them out, or the compare with the owner's two flags would fail.
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                         QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(file) & all, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A save makes the file it writes its owner's only, on that file's own
    // descriptor: a second name of the old file (a hard link to a file of
    // the user's) keeps its mode, and a save that fails changes no mode.
    void aSaveMakesOnlyTheFileItWritesPrivate()
    {
        const QString file = path(QStringLiteral("modes.ini"));
        const QString other = path(QStringLiteral("modes-other-name.txt"));
        plantFile(file, "[A]\nx=1\n");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        // Both names now lead to the same file, so any change made to it in place would show under
        // the other name too.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) ==
                0);
        {
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("A/x"), 2);
            QVERIFY(settings.flush());
        }
        QCOMPARE(modeOf(file), 0600);
        // The old mode and the old x=1 under the second name show that the save put a new file in
        // place of the first name instead of writing into the old one.
        QCOMPARE(modeOf(other), 0644);
        QCOMPARE(fileBytes(other), QByteArray("[A]\nx=1\n"));

        // Opened up again, so that a save which tightened the mode before it failed would be
        // noticed.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        {
            SettingsFile settings(file);
            settings.setValue(QStringLiteral("A/x"), QString(20000, QLatin1Char('y')));
            // 20000 letters do not fit into 4096 bytes. As above, the limit ends before the
            // destructor of settings runs.
            const FileSizeLimit limit(4096);
            QVERIFY(!settings.flush());
        }
        QCOMPARE(modeOf(file), 0644);
        QCOMPARE(fileBytes(file), QByteArray("[A]\nx=2\n"));
    }

    // Characters outside the basic plane are written as UTF-8 (Qt's own
    // writer drops them).
    void textsReadBackAsTyped()
    {
        const QString file = path(QStringLiteral("typed.ini"));
        // The first is U+1F600, two UTF-16 units in a QString but one character of four bytes in
        // UTF-8. The others try what the format gives a meaning to: blanks at the ends, commas,
        // quotes, ";", a backslash, and a text that looks like a typed value but must come back as
        // text.
        const QStringList texts = {QString::fromUtf8("\xF0\x9F\x98\x80 ok"),
                                   QStringLiteral("宋体"), QStringLiteral(" a, \"b\" ;c\\ "),
                                   QStringLiteral("SimSun; old font"),
                                   QStringLiteral("@ByteArray(x)"), QString()};
        {
            SettingsFile settings(file);
            for (int i = 0; i < texts.size(); ++i)
                settings.setValue(QStringLiteral("T/k%1").arg(i), texts.at(i));
            QVERIFY(settings.flush());
        }
        // A fresh object, so that the texts come from the file and not from the values just set.
        SettingsFile back(file);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(back.value(QStringLiteral("T/k%1").arg(i)).toString(), texts.at(i));
    }

    void health_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Carried as a plain int, so the enum need not be registered with Qt's meta types.
        QTest::addColumn<int>("health");
        QTest::newRow("sound") << QByteArray("[A]\nb=1\n") << int(SettingsFile::Sound);
        // The file exists here but holds nothing, and that counts as missing as well.
        QTest::newRow("empty") << QByteArray() << int(SettingsFile::Missing);
        // The length is given because the bytes hold a NUL, at which the constructor would
        // otherwise stop.
        QTest::newRow("garbage") << QByteArray("\x01\xff[\x00\x02=\x7f\n\xfe\xfd", 10)
                                 << int(SettingsFile::Damaged);
        // Read whole, and no key in it: as good as no file.
        QTest::newRow("comments only") << QByteArray("; nothing\n") << int(SettingsFile::Missing);
        QTest::newRow("byte-order mark only") << QByteArray("\xef\xbb\xbf") << int(SettingsFile::Missing);
        QTest::newRow("byte-order mark and a comment")
            << QByteArray("\xef\xbb\xbf; nothing\r\n") << int(SettingsFile::Missing);
        // A key that can be read does not make up for the bad line: the file still counts as
        // damaged.
        QTest::newRow("a damaged line beside a key") << QByteArray("[A]\nb=1\nnot a key\n")
                                                     << int(SettingsFile::Damaged);
    }
    void health()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, health);
        const QString file = path(QStringLiteral("health.ini"));
        plantFile(file, content);
        QCOMPARE(int(SettingsFile::health(file)), health);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
