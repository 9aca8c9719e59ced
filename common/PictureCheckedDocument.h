#pragma once

#include <QTextDocument>

// A rich-text document whose pictures pass the picture limit before any of
// them is decoded. Qt's own document would decode whatever file a text names
// (and, failing its resource, load the file by name itself); here a picture
// that is over the limit, unreadable or not fetched is drawn as nothing.
class PictureCheckedDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit PictureCheckedDocument(QObject *parent = nullptr);

    // Takes the pictures that are over the limit out of the text; returns
    // how many were taken out.
    int leaveOutLargePictures();

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
