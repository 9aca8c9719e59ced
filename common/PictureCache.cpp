#include "common/PictureCache.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUrl>

#include <functional>

namespace PictureCache {

namespace {

struct Kept {
    PictureFile::Read result = PictureFile::Read::NotAnImage;
    QSize size; // a header's
    QImage picture;
    bool autoTransform = false; // a decode's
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

// How the log names what a name reads: a file by its path, a data: URL by
// what it is, not by its bytes.
QString shownName(const QString &source, const QUrl &name)
{
    if (source.startsWith(QLatin1String("data:")))
        return QStringLiteral("(data: URL)");
    return source.isEmpty() ? name.toString().left(200) : source;
}

std::function<void()> &beforeDecode()
{
    static std::function<void()> hook;
    return hook;
}

// What an earlier decode of the same version gives a decode at another
// size: a refusal (what a decode costs does not depend on the size it is
// drawn at), or a kept decode at least as large as the size asked, scaled
// to it: one file drawn in several boxes (the logo and the head picture, a
// text's picture) is decoded once. Null, with result Ok, when there is none.
QImage fromEarlier(const QString &version, const PictureFile::Decode &decode,
                   PictureFile::Read *result)
{
    *result = PictureFile::Read::Ok;
    const QString prefix = version + QLatin1Char('\n');
    for (const QString &key : kept().keys()) {
        if (!key.startsWith(prefix) || key.endsWith(QLatin1String("\nheader")))
            continue;
        const Kept *larger = kept().object(key);
        if (larger->result != PictureFile::Read::Ok) {
            *result = larger->result;
            return QImage();
        }
        if (!decode.scaledTo.isValid() || larger->picture.isNull()
            || larger->autoTransform != decode.autoTransform
            || larger->picture.width() < decode.scaledTo.width()
            || larger->picture.height() < decode.scaledTo.height())
            continue;
        // Decoded at its own size or smaller, never larger: a picture
        // smaller than the size asked is decoded at its own size.
        return larger->picture.scaled(decode.scaledTo, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    }
    return QImage();
}

// Opens the file once, looks its version up, else reads it from what was
// opened (which fills a Kept) and keeps what it gave; a refusal is logged
// when it is first met (what: null, the caller says it). The decode runs
// outside the lock, so reports of other threads wait for no decode but
// their own.
template <typename Work>
Kept lookUp(PictureFile::OpenFile &open, const QString &suffix, const QString &file,
            const char *what, const PictureFile::Decode *decode, Work work)
{
    const QString version = open.identity();
    if (version.isEmpty()) {
        // A missing file has no version to keep: it is looked for again
        // each time (it may come), and named in the log once.
        Kept fresh;
        work(fresh);
        QMutexLocker locker(&keptLock());
        static QSet<QByteArray> loggedMissing;
        const QByteArray named = QByteArray(what ? what : "") + '\n' + file.toUtf8();
        if (fresh.result != PictureFile::Read::Ok && what && !loggedMissing.contains(named)) {
            if (loggedMissing.size() >= 1024)
                loggedMissing.clear();
            loggedMissing.insert(named);
            PictureFile::logRefusal(fresh.result, file, what);
        }
        return fresh;
    }
    const QString key = version + QLatin1Char('\n') + suffix;
    std::function<void()> hook;
    {
        QMutexLocker locker(&keptLock());
        hook = beforeDecode();
        if (Kept *found = kept().object(key)) {
            logOnce(*found, file, what);
            return *found;
        }
        if (decode) {
            PictureFile::Read refused = PictureFile::Read::Ok;
            const QImage scaled = fromEarlier(version, *decode, &refused);
            if (!scaled.isNull() || refused != PictureFile::Read::Ok) {
                auto *fresh = new Kept;
                fresh->result = refused;
                fresh->picture = scaled;
                logOnce(*fresh, file, what);
                fresh->autoTransform = decode->autoTransform;
                const Kept result = *fresh;
                kept().insert(key, fresh, int(qMax<qint64>(1, scaled.sizeInBytes() >> 10)));
                return result;
            }
        }
    }
    if (decode && hook)
        hook();
    auto *fresh = new Kept;
    work(*fresh);
    if (decode)
        fresh->autoTransform = decode->autoTransform;
    QMutexLocker locker(&keptLock());
    logOnce(*fresh, file, what);
    const Kept result = *fresh;
    kept().insert(key, fresh, int(qMax<qint64>(1, result.picture.sizeInBytes() >> 10)));
    return result;
}

QString sizeKey(const PictureFile::Decode &decode)
{
    return QStringLiteral("%1x%2 %3")
        .arg(decode.scaledTo.width())
        .arg(decode.scaledTo.height())
        .arg(decode.autoTransform ? 1 : 0);
}

} // namespace

PictureFile::Read header(const QString &file, QSize *size, const char *what)
{
    PictureFile::OpenFile open(file);
    const Kept found = lookUp(open, QStringLiteral("header"), file, what, nullptr,
                              [&](Kept &fresh) { fresh.result = open.header(&fresh.size); });
    if (size && found.result == PictureFile::Read::Ok)
        *size = found.size;
    return found.result;
}

PictureFile::Read read(const QString &file, QImage &picture, const PictureFile::Decode &decode,
                       const char *what, QString *identity)
{
    PictureFile::OpenFile open(file);
    if (identity)
        *identity = open.identity();
    const Kept found = lookUp(open, sizeKey(decode), file, what, &decode, [&](Kept &fresh) {
        fresh.result = open.read(fresh.picture, decode);
    });
    picture = found.picture;
    return found.result;
}

PictureFile::Read headerNamed(const QUrl &name, QSize *size, const char *what)
{
    PictureFile::OpenFile open(name);
    const Kept found = lookUp(open, QStringLiteral("header"),
                              shownName(PictureFile::namedSource(name), name), what, nullptr,
                              [&](Kept &fresh) { fresh.result = open.header(&fresh.size); });
    if (size && found.result == PictureFile::Read::Ok)
        *size = found.size;
    return found.result;
}

PictureFile::Read readNamed(const QUrl &name, QImage &picture, const PictureFile::Decode &decode,
                            const char *what)
{
    PictureFile::OpenFile open(name);
    const Kept found = lookUp(open, sizeKey(decode), shownName(PictureFile::namedSource(name), name),
                              what, &decode,
                              [&](Kept &fresh) { fresh.result = open.read(fresh.picture, decode); });
    picture = found.picture;
    return found.result;
}

void clear()
{
    QMutexLocker locker(&keptLock());
    kept().clear();
}

void setBeforeDecodeForTests(std::function<void()> hook)
{
    QMutexLocker locker(&keptLock());
    beforeDecode() = std::move(hook);
}

} // namespace PictureCache
