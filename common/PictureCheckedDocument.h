#pragma once

#include "common/PictureFile.h"

#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <QVector>

// A rich-text document whose pictures pass the picture limit before any of
// them is decoded. Qt's own document would decode whatever file a text names
// (and, failing its resource, load the file by name itself, waiting on a
// FIFO for ever); here a picture that is over the limit, in another format,
// unreadable or not fetched is drawn as nothing. Each file is decoded once
// however many names the text gives it, at the largest size it is drawn. A
// copy the station made, named in a data folder since moved, is read from
// the current one (PictureCopies).
class PictureCheckedDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit PictureCheckedDocument(QObject *parent = nullptr);

    // What the pictures of one text may hold together, in pixels: as much
    // as one picture at the limit.
    static constexpr qint64 maxHeldPixels = PictureFile::maxPixels;

    // A picture taken out of the text: the name the text gives it and why
    // (together: beyond what the text's pictures may hold together).
    struct LeftOut {
        QString name;
        PictureFile::Read reason = PictureFile::Read::Ok;
        bool together = false;
    };

    // Takes out of the text the pictures that are refused: over the limit,
    // in another format, too costly, no regular file, refused when decoded,
    // or beyond what the text may hold together. Each name once. A missing
    // file keeps its place (it may come back).
    QVector<LeftOut> leaveOutRefusedPictures();
    // As leaveOutRefusedPictures; how many places were taken out.
    int leaveOutLargePictures();

    // The room the text is shown in (a page's): a picture or background
    // wider is shown at its width, decoded at that size; a taller one is cut
    // by the room. Invalid: no bound.
    void setRoom(QSize room) { m_room = room; }

    // A picture's name as a document resolves it: ":/x" names a resource.
    static QUrl pictureUrl(const QTextDocument &document, QString name);
    // Wider than the room, a picture is shown at the room's width, in
    // proportion, as if that were its own size; a taller one keeps its width
    // and the room's bottom cuts it (a letterhead shows its top, not a strip).
    static QSize shownSize(QSize own, QSize room);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    struct Planned {
        QUrl read; // the name the picture is read by (a moved folder's copy: the current one)
        QString source;
        QSize size;
        bool refused = false;
        PictureFile::Read reason = PictureFile::Read::Ok;
        bool together = false;
    };

    void planPictures();
    int takeOutRefused(QVector<LeftOut> *leftOut);
    QVariant wholePicture(const QUrl &name);

    QHash<QUrl, Planned> m_planned; // the pictures the text shows, by name
    bool m_isPlanned = false;
    bool m_probing = false;
    QSize m_room;
    // Pictures fetched whole (backgrounds), while one text is read.
    QHash<QString, QVariant> m_wholes;
    qint64 m_wholePixels = 0;
};
