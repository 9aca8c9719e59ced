/*
 * Remembers one verdict per key, in memory for the run and, for keys kept as lasting, in a small
 * text file in the configuration folder. m_run answers the lookups, while m_lasting holds, oldest
 * first, what the file is to contain. find and remember take m_mutex and load the file before they
 * touch either; the helpers that read, order and write take no lock and rely on the caller holding
 * it.
 */
#include "reports/HeadVerdicts.h"

#include "common/AppGlobals.h"
#include "common/RegularFile.h"
#include "common/WholeFile.h"

#include <QDir>
#include <QMutexLocker>

namespace {

const QByteArray FileHeader = QByteArrayLiteral("tonvela head verdicts 1");
constexpr int KeyLength = 64; // SHA-256 in hexadecimal digits

QByteArray nameOf(HeadVerdicts::Verdict verdict)
{
    return verdict == HeadVerdicts::Verdict::Rich ? QByteArrayLiteral("rich")
                                                  : QByteArrayLiteral("words");
}

HeadVerdicts::Verdict verdictNamed(const QByteArray &name)
{
    if (name == "rich")
        return HeadVerdicts::Verdict::Rich;
    if (name == "words")
        return HeadVerdicts::Verdict::Words;
    return HeadVerdicts::Verdict::None;
}

bool isKey(const QByteArray &key)
{
    if (key.size() != KeyLength)
        return false;
    // Upper-case digits are refused too. A key that passes has no space or newline, so it cannot
    // split its line in the file.
    for (const char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

HeadVerdicts &HeadVerdicts::instance()
{
    static HeadVerdicts verdicts;
    return verdicts;
}

QString HeadVerdicts::filePath()
{
    if (AppGlobals::configDir.isEmpty())
        return QString();
    return QDir(AppGlobals::configDir).filePath(QStringLiteral("headverdicts"));
}

HeadVerdicts::Verdict HeadVerdicts::find(const QByteArray &key)
{
    QMutexLocker lock(&m_mutex);
    readFileOnce();
    return m_run.value(key, Verdict::None);
}

void HeadVerdicts::remember(const QByteArray &key, Verdict verdict, Keep keep)
{
    QMutexLocker lock(&m_mutex);
    // Loading comes first: a later load would put the file's older verdict over this one, and
    // writeFile would write a list without the file's entries.
    readFileOnce();
    m_run.insert(key, verdict);
    if (keep != Keep::Lasting || !isKey(key))
        return;
    keepLasting(key, verdict);
    writeFile();
}

void HeadVerdicts::forgetRun()
{
    QMutexLocker lock(&m_mutex);
    m_run.clear();
    m_lasting.clear();
    m_fileRead = false;
}

// Lines of a key and its verdict under the file's header; a line of any
// other form is no verdict, and a file of another form or over its size
// holds none. No more is read than the file may hold.
void HeadVerdicts::readFileOnce()
{
    if (m_fileRead)
        return;
    // Set before the read, so a missing or refused file is not tried again on each call until
    // forgetRun clears the flag.
    m_fileRead = true;
    const QString path = filePath();
    QByteArray bytes;
    if (path.isEmpty()
        || RegularFile::read(path, &bytes, RegularFile::Links::Refuse, MaxFileSize).found
               != RegularFile::Found::Regular
        || bytes.size() > MaxFileSize)
        return;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first() != FileHeader)
        return;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() != 2 || !isKey(fields.at(0)))
            continue;
        const Verdict verdict = verdictNamed(fields.at(1));
        if (verdict == Verdict::None)
            continue;
        keepLasting(fields.at(0), verdict);
        m_run.insert(fields.at(0), verdict);
    }
}

void HeadVerdicts::keepLasting(const QByteArray &key, Verdict verdict)
{
    // Going backwards keeps the indexes still to visit valid after a removal. A key remembered
    // again moves to the end: A, B, C with A again becomes B, C, A, and B is the next to be
    // dropped.
    for (int i = m_lasting.size() - 1; i >= 0; --i)
        if (m_lasting.at(i).first == key)
            m_lasting.removeAt(i);
    m_lasting.append({key, verdict});
    while (m_lasting.size() > KeptInFile)
        m_lasting.removeFirst();
}

// A file that cannot be written costs a check at the next start, nothing
// more: the log says so once.
void HeadVerdicts::writeFile()
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    QByteArray bytes = FileHeader + '\n';
    for (const auto &kept : qAsConst(m_lasting))
        bytes += kept.first + ' ' + nameOf(kept.second) + '\n';
    QString problem;
    // The write is tried each time; only the warning is held back after the first failure.
    if (!WholeFile::write(path, bytes, &problem) && !m_writeProblemTold) {
        m_writeProblemTold = true;
        qWarning("report head verdicts not kept: %s", qPrintable(problem));
    }
}
