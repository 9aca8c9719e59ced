#pragma once

// Helpers of the report layout tests: the settings file read back by
// Python's configparser, an editor inside the dialog the print page gives
// it, and screenshots for a person to look at.

#include "audiometry/ChartTestSupport.h"
#include "nControls/PictureChecks.h"
#include "common/AppGlobals.h"
#include "nControls/NDialog.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reportcfg/PreviewWait.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportCfg.h"
#include "reportcfg/NReportHeadEdit.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QApplication>
#include <QTranslator>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <memory>

// The display language of a test: AppGlobals::language and, for English,
// the shipped translation, undone at the end.
class StationLanguage {
public:
    explicit StationLanguage(const QString &language)
    {
        AppGlobals::language = language;
        if (language == QLatin1String("en")
            && translator.load(QStringLiteral(":/tonvela_en.qm")))
            installed = QCoreApplication::installTranslator(&translator);
    }
    ~StationLanguage()
    {
        if (installed)
            QCoreApplication::removeTranslator(&translator);
        AppGlobals::language = QStringLiteral("zh");
    }

private:
    QTranslator translator;
    bool installed = false;
};

// One group of an ini file as configparser reads it (keys kept as written,
// no interpolation), in file order.
inline QJsonObject iniGroup(const QString &path, const QString &group)
{
    const char *script =
        "import configparser, json, sys\n"
        "cp = configparser.RawConfigParser()\n"
        "cp.optionxform = str\n"
        "cp.read(sys.argv[1], encoding='utf-8')\n"
        "section = cp[sys.argv[2]] if cp.has_section(sys.argv[2]) else {}\n"
        "print(json.dumps({'keys': list(section.keys()), 'values': dict(section)}))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path, group});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QStringList iniKeys(const QJsonObject &group)
{
    QStringList keys;
    for (const QJsonValue &v : group.value(QStringLiteral("keys")).toArray())
        keys << v.toString();
    return keys;
}

inline QString iniValue(const QJsonObject &group, const QString &key)
{
    return group.value(QStringLiteral("values")).toObject().value(key).toString();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <class Editor>
QWidget *findIn(Editor *editor, const char *name)
{
    QWidget *w = editor->template findChild<QWidget *>(QLatin1String(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

inline void click(QWidget *parent, const char *name)
{
    auto *button = parent->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// The editor shown on its own at its form size, its miniature built, saved
// as <name>_<language>.png for a person to look at. What the picture shows
// is checked by the caller; a picture not saved fails the test.
inline QString screenshot(QWidget *page, const QString &name, const QString &language)
{
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    if (qApp->styleSheet().isEmpty() && sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    page->show();
    if (!PictureChecks::shownAndLaidOut(page) || !previewSettles(page)) {
        QTest::qFail("the page was not shown with its miniature", __FILE__, __LINE__);
        return QString();
    }
    const QString path =
        QDir(testOutputDir()).filePath(name + QLatin1Char('_') + language + QStringLiteral(".png"));
    if (!page->grab().save(path)) {
        QTest::qFail(qPrintable(QStringLiteral("picture not saved: ") + path), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

// Fails the test on a slot the form could not bind by name.
inline void failOnUnboundSlots()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                         const QString &message) {
        if (message.contains(QLatin1String("No matching signal")))
            qFatal("%s", qPrintable(message));
        if (previous)
            previous(type, context, message);
    });
}

// The notice runs its own loop: watcher reads the texts of every one shown
// into notices and closes it from within.
inline void readNotices(QTimer &watcher, QStringList &notices)
{
    QObject::connect(&watcher, &QTimer::timeout, [&notices] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *notice = qobject_cast<NTimedDialog *>(w);
            if (!notice || !notice->isVisible())
                continue;
            // A long path breaks over lines, or the notice is cut and its
            // tooltip holds the whole text: read the text as one line.
            for (QLabel *label : notice->findChildren<QLabel *>()) {
                QTextDocument whole;
                whole.setHtml(label->toolTip());
                const QString text = label->toolTip().isEmpty() ? label->text() : whole.toPlainText();
                notices << QString(text).remove(QLatin1Char('\n'));
            }
            notice->reject();
        }
    });
    watcher.start(20);
}

// The print configuration page of a device category as the settings dialog
// shows it, its miniature built; a miniature not built fails the test.
inline std::unique_ptr<NReportCfg> shownPrintPage(char category = 'A')
{
    AppGlobals::deviceCategory = category;
    auto page = std::make_unique<NReportCfg>();
    page->resize(1100, 760);
    page->reloadCfg();
    page->show();
    if (!previewSettles(page.get()))
        QTest::qFail("the miniature was not built", __FILE__, __LINE__);
    return page;
}

// The head editor in the dialog the print page gives it, shown.
struct ShownHeadEditor {
    NDialog dialog{nullptr};
    NReportHeadEdit *editor = nullptr;
    QTextEdit *box = nullptr;
    explicit ShownHeadEditor(int reportIndex = 0)
    {
        editor = new NReportHeadEdit(reportIndex, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    }
};
