#pragma once

#include <QImage>
#include <QObject>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The signature preview with its four buttons, shared by the add-user and
// change-signature pages: choose a picture file, design, edit, delete. The
// box is "filled" or "empty" by what the operator did last, not by whether
// the held picture could be decoded.
class SignatureBox : public QObject {
    Q_OBJECT

public:
    SignatureBox(QWidget *page, QFrame *frame, QPushButton *fromPicture, QPushButton *design,
                 QPushButton *edit, QPushButton *remove);

    QImage picture() const { return held; }
    bool isFilled() const { return filled; }
    // Holds a picture read from an account's signature file.
    void setPicture(const QImage &picture);

    void choosePicture();
    void designNew();
    void editHeld();
    void drop();
    // A modal warning over the page, titled "提示".
    static void warn(const QString &text);
    // The preview: the held picture scaled into the frame, proportions kept.
    const QLabel *preview() const { return previewLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFilled(bool on);
    void showPreview();
    bool runDesigner(const QString &title, const QImage *picture);

    QWidget *page;
    QFrame *frame;
    QPushButton *btnFromPic;
    QPushButton *btnDesign;
    QPushButton *btnEdit;
    QPushButton *btnDel;
    QLabel *previewLabel;
    QImage held;
    bool filled = false;
};
