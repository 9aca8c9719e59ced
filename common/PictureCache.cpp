#include "common/PictureCache.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUrl>

namespace PictureCache {

namespace {

struct Kept {
    PictureFile::Read result = PictureFile::Read::NotAnImage;
    QSize size; // a header's
    QImage picture;
    QSet<QByteArray> loggedFor; // the uses whose log names a refusal
};

// A refusal is named once for each use of a file (the logo and the head
// picture may be one file), not in every report.
void logOnce(Kept &kept, const QString &file, const char *what)
{
    if (!what || kept.result == PictureFile::Read::Ok || kept.loggedFor.contains(what))
        return;
    kept.loggedFor.insert(what);
    PictureFile::logRefusal(kept.result, file, what);
}

// Costs in KiB, as QCache counts in int.
QCache<QString, Kept> &kept()
{
    static QCache<QString, Kept> pictures(int(maxKeptBytes >> 10));
    return pictures;
}

QMutex &keptLock()
{
    static QMutex lock;
    return lock;
}

// What names one version of what a name reads: the bytes of a data: URL
// name themselves, a file its identity; empty when it cannot be looked at.
QString versionOf(const QString &source)
{
    if (source.startsWith(QLatin1String("data:")))
        return source;
    return PictureFile::identity(source);
}

// How the log names what a name reads: a file by its path, a data: URL by
// what it is, not by its bytes.
QString shownName(const QString &source, const QUrl &name)
{
    if (source.startsWith(QLatin1String("data:")))
        return QStringLiteral("(data: URL)");
    return source.isEmpty() ? name.toString().left(200) : source;
}

QString decodeKey(const QString &version, const PictureFile::Decode &decode)
{
    return version + QStringLiteral("\n%1x%2 %3")
                         .arg(decode.scaledTo.width())
                         .arg(decode.scaledTo.height())
                         .arg(decode.autoTransform ? 1 : 0);
}

// Looks the key up, else runs work (which fills a Kept) and keeps what it
// gave; a refusal is logged when it is first met (what: null, the caller
// says it).
template <typename Work>
Kept lookUp(const QString &version, const QString &key, const QString &file, const char *what,
            Work work)
{
    QMutexLocker locker(&keptLock());
    if (version.isEmpty()) {
        // A missing file has no version to keep: it is looked for again
        // each time (it may come), and named in the log once.
        static Kept missing;
        Kept fresh;
        work(fresh);
        if (fresh.result != PictureFile::Read::Ok && what
            && !missing.loggedFor.contains(QByteArray(what) + '\n' + file.toUtf8())) {
            if (missing.loggedFor.size() >= 1024)
                missing.loggedFor.clear();
            missing.loggedFor.insert(QByteArray(what) + '\n' + file.toUtf8());
            PictureFile::logRefusal(fresh.result, file, what);
        }
        return fresh;
    }
    if (Kept *found = kept().object(key)) {
        logOnce(*found, file, what);
        return *found;
    }
    auto *fresh = new Kept;
    work(*fresh);
    logOnce(*fresh, file, what);
    const Kept result = *fresh;
    kept().insert(key, fresh, int(qMax<qint64>(1, result.picture.sizeInBytes() >> 10)));
    return result;
}

} // namespace

PictureFile::Read header(const QString &file, QSize *size, const char *what)
{
    const QString version = PictureFile::identity(file);
    const Kept found = lookUp(version, version + QStringLiteral("\nheader"), file, what,
                              [&](Kept &fresh) { fresh.result = PictureFile::header(file, &fresh.size); });
    if (size && found.result == PictureFile::Read::Ok)
        *size = found.size;
    return found.result;
}

PictureFile::Read read(const QString &file, QImage &picture, const PictureFile::Decode &decode,
                       const char *what)
{
    const QString version = PictureFile::identity(file);
    const Kept found = lookUp(version, decodeKey(version, decode), file, what, [&](Kept &fresh) {
        fresh.result = PictureFile::read(file, fresh.picture, decode);
    });
    picture = found.picture;
    return found.result;
}

PictureFile::Read headerNamed(const QUrl &name, QSize *size, const char *what)
{
    const QString source = PictureFile::namedSource(name);
    const QString version = source.isEmpty() ? QString() : versionOf(source);
    const Kept found =
        lookUp(version, version + QStringLiteral("\nheader"), shownName(source, name), what,
               [&](Kept &fresh) { fresh.result = PictureFile::headerNamed(name, &fresh.size); });
    if (size && found.result == PictureFile::Read::Ok)
        *size = found.size;
    return found.result;
}

PictureFile::Read readNamed(const QUrl &name, QImage &picture, const PictureFile::Decode &decode,
                            const char *what)
{
    const QString source = PictureFile::namedSource(name);
    const QString version = source.isEmpty() ? QString() : versionOf(source);
    const Kept found = lookUp(version, decodeKey(version, decode), shownName(source, name), what,
                              [&](Kept &fresh) {
                                  fresh.result = PictureFile::readNamed(name, fresh.picture, decode);
                              });
    picture = found.picture;
    return found.result;
}

void clear()
{
    QMutexLocker locker(&keptLock());
    kept().clear();
}

} // namespace PictureCache
