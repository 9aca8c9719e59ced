#pragma once

#include <QFont>
#include <QFrame>
#include <QRect>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <climits>

#include "reports/HeadWords.h"

class PictureCheckedDocument;
class QTextDocument;
class QTextEdit;

// The top block of a report page: a square logo, a wide picture and a rich
// text, arranged by one of six head modes. It reads its settings group in
// the file of its device category when built and writes it on request.
class NReportHead : public QFrame {
    Q_OBJECT

public:
    // A head text is used as it is when Qt parses, lays out and paints it
    // within the check's limits (HeadCheck); else, and beyond the one size
    // cap, it is kept as its first characters of plain words.
    static constexpr int MaxTextHtmlSize = HeadWords::MaxHtmlSize;
    static constexpr int KeptTextChars = HeadWords::KeptTextChars;
    // The room a head text is shown in: the page's width inside the head's
    // margins and the page's height. A picture of the text wider than that
    // is shown at its width; the page cuts a taller one.
    static QSize textRoom();
    // The font and the widths a head text is laid out with: the head's in
    // every mode and logo size (the narrowest included), and the editor's.
    static QFont textFont();
    static QVector<int> textWidths();
    // A rich text checked within the limits, as it is; else its words
    // (asWords then set). A head's own width (its logo at a size between the
    // ones above) is checked with the others.
    static QString checkedText(const QString &html, bool *asWords = nullptr, int ownWidth = 0);
    // The offsets a head is laid out with: the logo square stays on the page
    // beside its text, the picture no taller than the page can hold. Values
    // outside (a hand-edited file) are taken as the nearest limit.
    static constexpr int MinOffset = -200;
    static constexpr int MaxLogoWidthOffset = 560;
    static constexpr int MaxPictureHeightOffset = 590;
    static int boundedLogoWidthOffset(int offset);
    static int boundedPictureHeightOffset(int offset);

    NReportHead(char category, int reportIndex, QWidget *parent = nullptr);
    ~NReportHead() override;

    int headHeight() const;
    // The head's height with its whole text, and with no text at all.
    int naturalHeight() const;
    int heightWithoutText() const;
    // The report page gives the head at most this height (below 0: no
    // bound): the text keeps the lines that fit whole beside the logo and
    // the picture at their size and loses the rest; a head taller even
    // without its text draws its logo and picture smaller. With a textLimit
    // above the limit, the text keeps the lines that fit within textLimit,
    // and the logo and the picture are drawn smaller to keep them: the text
    // loses more only beside the smallest ones.
    void setHeightLimit(int limit, int textLimit = -1);
    // The least height of a head that keeps the lines of its text that fit
    // within textLimit beside its logo and picture at their size: those
    // lines beside the smallest logo and picture.
    int leastHeight(int textLimit) const;
    bool textCut() const { return m_textCut; }
    // The characters of the text's lines the head draws whole (all of them
    // when its text is not cut), as the operator counts them: no line
    // breaks, no pictures.
    int keptTextChars() const;
    int headMode() const { return m_headMode; }
    int logoFillMode() const { return m_logoFillMode; }
    int pictureFillMode() const { return m_pictureFillMode; }
    int logoWidthOffset() const { return m_logoWidthOffset; }
    int pictureHeightOffset() const { return m_pictureHeightOffset; }
    int logoSize() const { return m_logoWidthOffset + 210; }
    QString text() const;
    QString logoFileName() const { return m_logoFileName; }
    QString pictureFileName() const { return m_pictureFileName; }

    void setHeadMode(int mode);
    void setLogoWidthOffset(int offset);
    void setPictureHeightOffset(int offset);
    // Pictures the text names that are over the picture limit are left out;
    // returns how many.
    int setText(const QString &html);
    void setLogoImage(const QImage &image);
    void setPictureImage(const QImage &image);
    void setLogoFillMode(int mode);
    void setPictureFillMode(int mode);

    // Writes the pictures the head mode shows as new copies, then the
    // settings group; false with the reason when a picture or the settings
    // file could not be written, and then nothing has changed on the disk.
    bool save(QString *problem = nullptr);
    // The text read from the settings is what the next save writes, byte for
    // byte, whatever the head shows of it (its words), until a new text is
    // set; the editor calls it when the operator changed nothing.
    void keepStoredText() { m_textSet = false; }
    void reloadSettings();
    bool saveLogoPlaceholder(const QString &path) const;
    bool savePicturePlaceholder(const QString &path) const;

    QTextEdit *logoEdit() const { return m_editLogo; }
    QTextEdit *pictureEdit() const { return m_editPicture; }
    QTextEdit *textEdit() const { return m_editText; }

    // Fits an image into a size by a fill mode (0 stretch, 1 to the width,
    // 2 to the height, 3 top-left cut, 4 centred cut; others give nothing).
    static QImage fitImage(const QImage &source, QSize size, int fillMode);
    // A copy this program made of a chosen picture: 32 hex digits + ".png"
    // in the configuration folder. Only such files are ever deleted.
    static bool isOwnPictureCopy(const QString &path);

private:
    struct Geometry {
        QRect logo, picture, text; // null: not shown
        int height = 40;
    };
    // boxCap: the logo's side and the picture's height at most this.
    Geometry geometryFor(int textHeight, int boxCap = INT_MAX) const;
    Geometry limitedGeometry(int naturalText, int *textShown) const;
    int keptTextHeight(int naturalText, int room) const;
    int largestBox(int textHeight, int height) const;
    int textHeight() const;
    int textBoxWidth() const;
    int wholeLinesHeight(int room, int wholeHeight) const;
    void setupForm();
    void loadSettings();
    bool saveSettings(QString *problem);
    bool writeSettings(QString *problem);
    void layoutHead();
    void renderImage(QTextEdit *edit);
    void decodeSharedPicture();
    QImage placeholderImage(QTextEdit *edit) const;
    static QImage wholeImage(const QImage &chosen, const QString &source);
    bool storeImage(QString &fileName, const QImage &image, QStringList &written,
                    QString *problem);
    QString groupName() const;
    PictureCheckedDocument *textDocument() const;

    char m_category;
    int m_reportIndex;
    QTextEdit *m_editPicture = nullptr;
    QTextEdit *m_editLogo = nullptr;
    QTextEdit *m_editText = nullptr;
    int m_logoFillMode = 0;
    int m_pictureFillMode = 0;
    int m_logoWidthOffset = 0;
    int m_pictureHeightOffset = 0;
    QString m_logoFileName;
    QString m_pictureFileName;
    // A picture the editor chose, held whole; without one, the picture is
    // read from its source file at the size its box draws it, once for
    // every head of the program while the file and the box stay the same.
    QImage m_logoImage;
    QImage m_pictureImage;
    QString m_logoSource;
    QString m_pictureSource;
    static QImage fittedFromFile(const QString &source, QSize box, int fillMode);
    QString m_text; // the text as given; null: the document's HTML
    QString m_storedText; // as read from the settings
    bool m_textSet = false; // a text set since the settings were read
    int m_headMode = 0;
    int m_heightLimit = -1;
    int m_textLimit = -1;
    bool m_textCut = false;
    int m_textShown = 0; // the height of the text the head draws
};
