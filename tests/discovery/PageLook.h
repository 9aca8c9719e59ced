#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

// Pages as the operator sees them: the station's style sheet and, for
// English, its translation, for as long as the object lives. Pictures go to
// the test output folder.
class PageLook {
public:
    explicit PageLook(const QString &language)
    {
        if (language == QLatin1String("en")) {
            loaded = translator.load(QStringLiteral(":/tonvela_en.qm"));
            QCoreApplication::installTranslator(&translator);
        }
        QFile style(QStringLiteral(":/stylesheet.qss"));
        if (style.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        else
            loaded = false;
    }
    ~PageLook()
    {
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&translator);
    }

    bool isLoaded() const { return loaded; }

    static QString outputPath(const QString &name)
    {
        const QString dir = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        return QDir(dir).filePath(name);
    }

private:
    QTranslator translator;
    bool loaded = true;
};
