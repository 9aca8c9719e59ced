// Messages an operator meets on the English station that were written after
// the pages' own texts (start-up refusals, settings repairs, a failed
// database upgrade): each has its English text in the shipped translation.

#include <QTranslator>
#include <QtTest>

// Looks texts up through QCoreApplication::translate and compares the answers with what an English
// operator should read. The translation is installed once, before the first check, and every
// lookup depends on it. Each _data function fills a table, and Qt Test runs the function of the
// same name once per row, where QFETCH reads the columns back by name. A lookup that finds no
// entry returns the source text itself, and the checks rest on that. Entries are found by context
// and exact source text, so a literal here must match its entry character for character.
class TestEnglishTexts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other functions and skips them all if it fails, so a
    // translation that does not load is reported once, not as a failure in every row.
    void initTestCase()
    {
        QVERIFY(translator.load(QStringLiteral(":/tonvela_en.qm")));
        // Installing does not pass ownership, so the translator has to outlive the lookups; as a
        // member it lasts as long as the test object.
        QCoreApplication::installTranslator(&translator);
    }

    void messageIsEnglish_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        const struct {
            const char *context;
            const char *source;
        } rows[] = {
            {"NLogin", "数据库升级失败，请关闭软件后重新打开。"},
            {"QObject", "设置文件 %1 是符号链接，已替换为本软件自己的文件。"},
            {"QObject", "设置文件 %1 不是普通文件，未作修改。"},
            {"QObject", "设置文件 %1 无法读取，已写入默认设置。"},
            {"QObject", "设置文件 %1 无法读取（%2），本次使用默认设置，文件未作修改。"},
            {"QObject", "设置文件 %1 中有无法读取的行，已原样保留；其余 %2 项设置均已保留，"
                        "缺少的设置已写入默认值。"},
            {"QObject", "system.ini 中的数据库密码（[Database] Password）为空。"
                        "本软件只使用加密的数据库：请填写密码，或删除该项以使用默认密码。"},
            {"QObject", "无法打开数据库文件 %1：%2"},
            {"SubjectBatchImport", "创建时间无效"},
            {"SubjectBatchImport", "创建时间晚于今天"},
            {"NOAERecvMsg", "设备已断开，未接收到数据"},
            {"ReportOutputs", "以下报告文件未能写入："},
            {"RememberedValues", "未能记住%1：%2"},
            {"RememberedValues", "导出文件夹和文件类型"},
            {"RememberedValues", "统计结果的显示列"},
            {"RememberedValues", "所选的设备类型"},
            {"RememberedValues", "受试者列表的显示列"},
            {"RememberedValues", "噪声聋数据不全检测"},
            {"ExportFileChoice", "%1 已存在，是否替换？"},
            {"ExportFileChoice", "替换"},
            {"ExportFileChoice", "文件已存在"},
            {"ExportFileChoice", "以下 %1 个文件已存在，是否替换？"},
            {"StoredTextInBox", "此处最多显示%1个字、%2行，只显示了开头部分。不改动此处，保存时原文"
                                "完整保留；改动后只保存此处显示的文字。"},
        };
        // The source doubles as the row's name, so a failure shows which message it concerns.
        for (const auto &r : rows)
            QTest::newRow(r.source) << QString::fromLatin1(r.context) << QString::fromUtf8(r.source);
    }
    void messageIsEnglish()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        const QString english = QCoreApplication::translate(
            context.toLatin1().constData(), source.toUtf8().constData());
        // An unchanged text means the lookup fell back to the source, so the entry is missing.
        QVERIFY2(english != source, qPrintable(source));
        // CJK characters and full-width punctuation lie from U+2E80 upwards: a leftover "。"
        // (U+3002) fails, while a curly quote (U+201C) passes.
        for (const QChar c : english)
            QVERIFY2(c.unicode() < 0x2E80, qPrintable(english));
        // Placeholders survive the translation.
        for (const QString &mark : {QStringLiteral("%1"), QStringLiteral("%2")})
            QCOMPARE(english.contains(mark), source.contains(mark));
    }

    // Texts that have no English keep their Chinese in English mode, beside
    // neighbours of the same page that have one.
    void textWithoutEnglishStaysChinese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        const struct {
            const char *context;
            const char *source;
            const char *english; // null: stays as written
        } rows[] = {
            {"NAudrovaImport", "注册日期", "REG Date"},
            {"NAudrovaImport", "目录不存在", nullptr},
            {"NAudrovaImport", "配置文件不存在", nullptr},
            {"NAudrovaImport", "配置文件", nullptr},
            {"NAudrovaImport", "数据库文件", nullptr},
            {"NAudiometerTestCfg", "测试频率：", "Test frequency:"},
            {"NAudiometerTestCfg", "高频延伸：", nullptr},
            {"NAudiometerTestCfg", "气导辅助分析：", nullptr},
            {"NAudiometerTestCfg", "职业性噪声聋：", nullptr},
            {"NAudiometerTestCfg", "计算过程数值：", nullptr},
            {"NAudiometerTestCfg", "分级建议：", nullptr},
            {"NAudiometerTestCfg", "言语词表个数：", nullptr},
            {"NAudiometerDispCfg", "校正曲线：", nullptr},
            {"NAudiometerDispCfg", "校正表格：", nullptr},
            {"NReportPureToneChartCfg", "数据表格：", "Data Form:"},
            {"NReportPureToneChartCfg", "校正曲线：", nullptr},
            {"NReportPureToneChartCfg", "校正表格：", nullptr},
        };
        // The context is part of the row name because "校正曲线：" and "校正表格：" each occur under two
        // contexts. A null english becomes the source, which is what translate returns when there
        // is no entry.
        for (const auto &r : rows) {
            const QString source = QString::fromUtf8(r.source);
            QTest::newRow(qPrintable(QString::fromLatin1(r.context) + QLatin1Char(' ') + source))
                << QString::fromLatin1(r.context) << source
                << (r.english ? QString::fromLatin1(r.english) : source);
        }
    }
    void textWithoutEnglishStaysChinese()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        // Rows with real English matter here: without a working translation, the rows that expect
        // Chinese would pass by themselves.
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(),
                                             source.toUtf8().constData()),
                 english);
    }

    // The OAE record's title joins the device name and this text directly
    // ("OAE screener" + " Test Record"); Chinese needs no space between them.
    void oaeRecordTitleKeepsWordsApart()
    {
        // A missing entry fails too, since the Chinese source has no leading space.
        QVERIFY(QCoreApplication::translate("NOAETest", "测试记录").startsWith(QLatin1Char(' ')));
    }

    // A report's name and what is set for it make one title: the English
    // words stay apart ("OAE Test Report" + " Upload Configuration").
    void reportSettingTitleKeepsWordsApart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        QTest::newRow("upload") << QStringLiteral("%1上传配置")
                                << QStringLiteral("OAE Test Report Upload Configuration");
        QTest::newRow("file name") << QStringLiteral("%1导出文件名配置")
                                   << QStringLiteral("OAE Test Report Export Filename Configuration");
    }
    void reportSettingTitleKeepsWordsApart()
    {
        QFETCH(QString, source);
        QFETCH(QString, title);
        // The space must come from the translation, because arg only replaces %1. Without an entry
        // the result would be "OAE Test Report上传配置".
        QCOMPARE(QCoreApplication::translate("NSystemSettingDialog", source.toUtf8().constData())
                     .arg(QStringLiteral("OAE Test Report")),
                 title);
    }

private:
    QTranslator translator;
};

// Creates the application object before the test object, so a translator can be installed. The moc
// include below is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestEnglishTexts)
#include "tst_englishtexts.moc"
