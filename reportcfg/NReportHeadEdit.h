#pragma once

#include "common/PictureCheckedDocument.h"
#include "common/PictureFile.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QImage>

#include "reports/NReportHead.h"

class QTextCharFormat;
class QTimer;

namespace Ui {
class NReportHeadEdit;
}

// The editor of a report head: head mode, logo and picture with their fill
// modes and size offsets, and the rich-text title with its tool row. Every
// change goes at once to a private head shown as a miniature; Save lets the
// head write its group and its picture copies.
class NReportHeadEdit : public QFrame {
    Q_OBJECT

public:
    // Offsets keep the logo box and the picture box between 10 pixels and
    // most of the page, so a stored or typed value cannot grow the head past
    // the report page; the head itself holds the limits.
    static constexpr int MinOffset = NReportHead::MinOffset;
    static constexpr int MaxLogoWidthOffset = NReportHead::MaxLogoWidthOffset;
    static constexpr int MaxPictureHeightOffset = NReportHead::MaxPictureHeightOffset;

    NReportHeadEdit(int reportIndex, QWidget *parent = nullptr);
    ~NReportHeadEdit() override;

    NReportHead *headPart() const { return head; }
    // A chosen file read by its content, whatever its name says; a null
    // image when it is refused (result then tells why: no picture, too
    // costly to decode, larger than a report can show, no regular file).
    static QImage readImageFile(const QString &path, PictureFile::Read *result = nullptr);
    QImage previewImage() const { return m_previewImage; }
    // What the operator is told of the pictures taken out of the text: each
    // one's reason and name.
    static QString picturesLeftOutNotice(const QVector<PictureCheckedDocument::LeftOut> &leftOut);
    // What the operator is told at Save of the pictures the text names that
    // could not be read to be copied.
    static QString unreadablePicturesNotice(const QStringList &names);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onHeadModeGroupCheck(int id);
    void onLogoFillModeGroupCheck(int id);
    void onPictureFillModeGroupCheck(int id);
    void onTextAlignGroupCheck(int id);
    void on_btnLogoBrowse_clicked();
    void on_btnPictureBrowse_clicked();
    void on_fontComboBox_activated(const QString &family);
    void on_comboBoxFontSize_activated(const QString &text);
    void on_btnBold_clicked(bool checked);
    void on_btnItalic_clicked(bool checked);
    void on_btnUnderline_clicked(bool checked);
    void on_textEdit_textChanged();
    void on_textEdit_cursorPositionChanged();
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void on_editWidthOffset_valueChanged(int value);
    void on_editHeightOffset_valueChanged(int value);
    void on_btnLogoReset_clicked();
    void on_btnPicReset_clicked();
    void rebuildPreview();

private:
    void applyHeadMode();
    void refreshPreview();
    void applyCharFormat(const QTextCharFormat &format);
    QImage chooseImage(QString &path);
    static QString textCutNotice(int keptChars, bool formattingDropped);
    static QString savedTextCutNotice(int keptChars);
    void showTextCut();
    QString keptOfPaste(const QString &paste, bool plain);
    void noticeTextCut();
    void showPicturesLeftOut(const QVector<PictureCheckedDocument::LeftOut> &leftOut);
    void fitTextBox();
    QString boxHtml() const;
    bool boxAsLoaded() const;

    Ui::NReportHeadEdit *ui;
    NReportHead *head = nullptr;
    QImage m_previewImage;
    bool keyHeld = false;
    bool m_textCutNoticed = false;
    bool m_formattingDropped = false; // by a cut not yet told
    QString m_shownHtml; // the box's text as loaded
    QFont m_shownFont; // the box's font then, which its HTML is written against
    QString m_loadedText; // the head's text as loaded
    int headMode = 0;
    QButtonGroup headModeGroup;
    QButtonGroup logoFillModeGroup;
    QButtonGroup pictureFillModeGroup;
    QButtonGroup textAlignGroup;
    QTimer *previewTimer = nullptr;
};
