#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Where a test finds the project's files (its scripts, data and the built
// programs) wherever it is started from and with no environment set.
// QT_TESTCASE_BUILDDIR is the build's top folder, given by Qt's test
// module; the compiler cache may write __FILE__ relative to it.

inline QString testBuildRoot()
{
    return QDir::cleanPath(QStringLiteral(QT_TESTCASE_BUILDDIR));
}

inline QString testSourceRoot()
{
    const QString header = QDir(testBuildRoot()).absoluteFilePath(QStringLiteral(__FILE__));
    return QDir::cleanPath(QFileInfo(header).absolutePath() + QStringLiteral("/.."));
}

// A file of the source tree by its path from the tree's root.
inline QString testSourceFile(const QString &relativePath)
{
    return QDir(testSourceRoot()).filePath(relativePath);
}
