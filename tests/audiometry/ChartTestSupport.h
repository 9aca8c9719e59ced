#pragma once

#include <QDir>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QString>
#include <QVector>

// Chart texts are measured, so every chart test draws with one pinned font.
inline void pinChartFonts()
{
    QFont::insertSubstitution(QStringLiteral("Source Han Sans Regular"),
                              QStringLiteral("Noto Sans CJK SC"));
    QFont::insertSubstitution(QStringLiteral("Source Han Sans Bold"),
                              QStringLiteral("Noto Sans CJK SC"));
}

// The folder for pictures a person looks at.
inline QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TONVELA_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("tonvela-test-output"));
    QDir().mkpath(dir);
    return dir;
}

// The straight segments of a path that are longer than minLength.
inline QVector<QLineF> longSegments(const QPainterPath &path, double minLength)
{
    QVector<QLineF> lines;
    QPointF last;
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        const QPointF p(e.x, e.y);
        if (e.type == QPainterPath::LineToElement && QLineF(last, p).length() > minLength)
            lines << QLineF(last, p);
        last = p;
    }
    return lines;
}
