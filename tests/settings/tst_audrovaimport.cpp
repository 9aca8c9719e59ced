// The page that looks for the earlier Audrova program: on this computer
// (no registry: nothing found) and over a registry given by the test, with
// real folders standing for the program's install folder.
#include "nControls/NControlsTestSupport.h"
#include "settings/NAudrovaImport.h"
#include "settings/WindowsRegistry.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A registry of the test's making; it notes which program keys were read.
class GivenRegistry : public WindowsRegistry {
public:
    // Given as the default value of the App Paths entry: the full path of the program file, or
    // empty when there is no such entry.
    QString program;
    QStringList makers;
    QMap<QString, QString> values; // "key|name" -> value
    // Mutable because value() is const in the interface and still has to record the key it was
    // asked for.
    mutable QStringList readKeys;

    // Only the end of the key is compared, so the page may look under any root. Other keys give an
    // empty string, as if nothing were registered.
    QString defaultValue(const QString &key) const override
    {
        return key.endsWith(QLatin1String("\\App Paths\\AUDROVA.exe")) ? program : QString();
    }
    QStringList subkeyNames(const QString &key) const override
    {
        // Answers for this one spelling of the key, with the backslash at the end.
        return key == QLatin1String("HKEY_CURRENT_USER\\SOFTWARE\\") ? makers : QStringList();
    }
    QString value(const QString &key, const QString &name) const override
    {
        readKeys << key;
        // A pair that was not inserted gives an empty string.
        return values.value(key + QLatin1Char('|') + name);
    }
};

// The first column of the top-level rows in the order shown, so comparing the list also checks the
// order and that there are no extra rows.
QStringList rows(QWidget *page)
{
    auto *tree = page->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QString pathField(QWidget *page)
{
    return page->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text();
}

// Both keys get the same values in the test, so the page's text cannot tell which of them was
// used; the keys noted by the registry can.
const QString tonvelaKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Tonvela\\Audrova");
const QString kestruneKey =
    QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Kestrune\\Audrova for ZR774");

} // namespace

// One test runs the page on the computer's own registry access, the other on a GivenRegistry
// filled from a data row. Both read the outcome from the tree and the path field.
class TestAudrovaImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { captureWarnings(); }
    void init() { capturedWarnings().clear(); }
    void cleanup()
    {
        // Set back here and not at the end of a test, because a failed check leaves the test
        // early.
        useStationLanguage(QStringLiteral("zh"));
        QVERIFY2(capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty(),
                 qPrintable(capturedWarnings().join(QLatin1Char('\n'))));
    }

    void nothingFoundOnThisComputer_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void nothingFoundOnThisComputer()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        NAudrovaImport page;
        page.show();
        QVERIFY(rows(&page).isEmpty());
        QVERIFY(pathField(&page).isEmpty());
        // This label has the same text in both languages, while the Browse button next to it is
        // translated.
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Audrova 安装目录："));
        QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->text(),
                 language == QLatin1String("en") ? QStringLiteral("Browse") : QStringLiteral("浏览"));
        QVERIFY(!page.findChild<QLabel *>(QStringLiteral("label_2"))->pixmap(Qt::ReturnByValue).isNull());
        // With no rows there is nothing to import, and the click must leave the tree empty.
        page.findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
        QVERIFY(rows(&page).isEmpty());
        saveTestPicture(&page, QStringLiteral("settings-audrova-notfound-%1").arg(language));
    }

    void installationFromTheRegistry_data()
    {
        QTest::addColumn<QStringList>("makers");
        QTest::addColumn<QString>("installation");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder"); // "" none, "missing", or "temp"
        QTest::addColumn<QStringList>("expected"); // %F stands for the folder
        // The expected file rows join folder and name with the platform's separator, as the page
        // shows them.
        const QString sep = QDir::separator();
        // Both makers and both config files are present: the row expects the first maker's key and
        // config.ini to win. The database row is expected although DataBase.db is not created
        // here, so it does not depend on that file.
        QTest::newRow("tonvela, both config files")
            << QStringList{"Kestrune", "Tonvela"} << "2019-05-06" << QStringList{"config.ini", "CONFIG.DAT"}
            << "temp"
            << QStringList{"注册日期:2019-05-06  版本号：3.2", "配置文件:%F" + sep + "config.ini",
                           "数据库文件:%F" + sep + "DataBase.db"};
        // An installation value of "None" counts as not registered, so there is no date row even
        // though a version is stored. CONFIG.DAT is taken when config.ini is missing.
        QTest::newRow("kestrune, old config, no registration")
            << QStringList{"Kestrune"} << "None" << QStringList{"CONFIG.DAT", "DataBase.db"} << "temp"
            << QStringList{"配置文件:%F" + sep + "CONFIG.DAT", "数据库文件:%F" + sep + "DataBase.db"};
        // A missing config file is reported in its own row and does not stop the database row.
        QTest::newRow("no config file") << QStringList{"Tonvela"} << "" << QStringList() << "temp"
                                        << QStringList{"配置文件不存在",
                                                       "数据库文件:%F" + sep + "DataBase.db"};
        // The registration comes from the registry and is still shown; one row about the folder
        // then replaces both file rows.
        QTest::newRow("folder gone") << QStringList{"Tonvela"} << "2020-01-01" << QStringList()
                                     << "missing"
                                     << QStringList{"注册日期:2020-01-01  版本号：3.2", "目录不存在"};
        QTest::newRow("no App Paths entry") << QStringList{"Tonvela"} << "2020-01-01" << QStringList()
                                            << "" << QStringList{"注册日期:2020-01-01  版本号：3.2"};
        // The maker names are compared with case. These two do not match, so nothing is shown
        // although the folder and its config.ini exist.
        QTest::newRow("maker name in other case") << QStringList{"tonvela", "KESTRUNE"} << "2020-01-01"
                                                  << QStringList{"config.ini"} << "temp" << QStringList();
    }
    void installationFromTheRegistry()
    {
        QFETCH(QStringList, makers);
        QFETCH(QString, installation);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        for (const QString &name : files) {
            // Opening for writing creates an empty file, which is enough because the page lists
            // the files by their presence here.
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString installFolder;
        if (folder == QLatin1String("temp"))
            installFolder = QDir::toNativeSeparators(dir.path());
        else if (folder == QLatin1String("missing"))
            installFolder = dir.filePath(QStringLiteral("gone"));
        // Declared before the pages, which keep working with a pointer to it, so that it outlives
        // them.
        GivenRegistry registry;
        registry.makers = makers;
        // The entry names the program file, while the path field is expected to show only its
        // folder, so the page has to cut the last part off.
        if (!installFolder.isEmpty())
            registry.program = installFolder + QStringLiteral("\\AUDROVA.exe");
        for (const QString &key : {tonvelaKey, kestruneKey}) {
            registry.values.insert(key + "|Installation", installation);
            registry.values.insert(key + "|Version", QStringLiteral("3.2"));
        }

        NAudrovaImport page(nullptr, &registry);
        page.resize(730, 426);
        page.show();
        // The real folder is put into the expected rows only now, because it has a new name on
        // each run.
        QCOMPARE(rows(&page), expected.replaceInStrings(QStringLiteral("%F"), installFolder));
        const bool found = makers.contains(QStringLiteral("Tonvela")) || makers.contains(QStringLiteral("Kestrune"));
        // The path field is filled only when a maker was found; an App Paths entry alone leaves it
        // empty.
        QCOMPARE(pathField(&page), found ? installFolder : QString());
        // A set, because the same key is read more than once, for the installation date and the
        // version. With both makers present only tonvelaKey may have been read.
        if (found)
            QCOMPARE(QSet<QString>(registry.readKeys.begin(), registry.readKeys.end()),
                     QSet<QString>{makers.contains(QStringLiteral("Tonvela")) ? tonvelaKey : kestruneKey});
        // Only the file rows carry a check box, and it starts unchecked.
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = tree->topLevelItem(i);
            const bool fileRow = row->text(0).contains(dir.path());
            // Asks for the raw data because checkState() says Unchecked for a row without a check
            // box too.
            QCOMPARE(row->data(0, Qt::CheckStateRole).isValid(), fileRow);
            if (fileRow)
                QCOMPARE(row->checkState(0), Qt::Unchecked);
        }
        if (QByteArray(QTest::currentDataTag()) == "tonvela, both config files") {
            saveTestPicture(&page, QStringLiteral("settings-audrova-found-zh"));
            useStationLanguage(QStringLiteral("en"));
            // A second page is built after the language change, on the same registry. Only the
            // date label is expected in English; the version label stays as it is.
            NAudrovaImport english(nullptr, &registry);
            english.resize(730, 426);
            english.show();
            QCOMPARE(rows(&english).value(0), QStringLiteral("REG Date:2019-05-06  版本号：3.2"));
            saveTestPicture(&english, QStringLiteral("settings-audrova-found-en"));
        }

        // A cancelled chooser empties the tree and keeps the path field.
        const QString before = pathField(&page);
        // The timer has to be set before the click, because the chooser holds the click until it
        // is closed. It runs inside the chooser's event loop and cancels it.
        QTimer::singleShot(100, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *chooser = qobject_cast<QFileDialog *>(w))
                    chooser->reject();
        });
        page.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->click();
        QVERIFY(rows(&page).isEmpty());
        QCOMPARE(pathField(&page), before);
    }
};

QTEST_MAIN(TestAudrovaImport)
#include "tst_audrovaimport.moc"
