#include "reports/NReportHead.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/PictureCheckedDocument.h"
#include "common/PictureFile.h"
#include "common/SettingsFile.h"
#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextTable>

namespace {

constexpr int PageWidth = 1050;
constexpr double PageHeight = 1485;
constexpr int BoxBase = 210; // side of the logo square and height of the picture before offsets

// Where a head without a chosen picture looks: the shipped default beside
// the settings files, whatever the working folder is.
QString defaultPicturePath(const char *fileName)
{
    return QDir(AppGlobals::configDir).filePath(QString::fromLatin1(fileName));
}

// Where a head picture is read from: the named file when it holds a picture
// a report can use; for the default name, when the installation put no
// picture beside the settings, the one built into the program, so a fresh
// station prints no placeholder boxes. Empty: the placeholder is shown.
QString pictureSource(const QString &path, const char *defaultName, const char *resource)
{
    if (PictureFile::header(path) == PictureFile::Read::Ok)
        return path;
    if (path == defaultPicturePath(defaultName))
        return QString::fromLatin1(resource);
    return QString();
}

// The size a fill mode draws a picture of its own size at in the box; the
// cuts draw it pixel for pixel.
QSize drawnSize(QSize own, QSize box, int fillMode)
{
    if (box.width() < 1 || box.height() < 1)
        return own;
    switch (fillMode) {
    case 0:
        return box;
    case 1:
        return QSize(box.width(), qMax(1, qRound(own.height() * (box.width() / qreal(own.width())))));
    case 2:
        return QSize(qMax(1, qRound(own.width() * (box.height() / qreal(own.height())))), box.height());
    default:
        return own;
    }
}

} // namespace

NReportHead::NReportHead(char category, int reportIndex, QWidget *parent)
    : QFrame(parent), m_category(category), m_reportIndex(reportIndex)
{
    setupForm();
    loadSettings();
}

NReportHead::~NReportHead() = default;

void NReportHead::setupForm()
{
    setObjectName(QStringLiteral("NReportHead"));
    setWindowTitle(tr("Frame"));
    resize(1150, 765);
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));

    struct EditPlace {
        QTextEdit **edit;
        const char *name;
        QRect geometry;
    };
    const EditPlace places[] = {{&m_editPicture, "editPicture", QRect(360, 20, 461, 161)},
                              {&m_editLogo, "editLogo", QRect(110, 110, 201, 161)},
                              {&m_editText, "editText", QRect(360, 200, 461, 141)}};
    for (const EditPlace &place : places) {
        auto *edit = new QTextEdit(this);
        edit->setObjectName(QString::fromLatin1(place.name));
        edit->setGeometry(place.geometry);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setReadOnly(true);
        edit->viewport()->setCursor(Qt::ArrowCursor);
        edit->setStyleSheet(
            QStringLiteral("background:transparent;border-width:0;border-style:outset"));
        *place.edit = edit;
    }
    m_editLogo->setTextInteractionFlags(Qt::NoTextInteraction);
    // The text may name pictures: they pass the picture limit like the
    // logo and the picture do.
    auto *document = new PictureCheckedDocument(m_editText);
    document->setRoom(textRoom());
    m_editText->setDocument(document);
    // The text wraps at the width its box gets, not at whatever size the
    // never-shown widget last received a resize event for.
    m_editText->setLineWrapMode(QTextEdit::FixedPixelWidth);
}

QString NReportHead::groupName() const
{
    if (m_reportIndex <= 0)
        return QStringLiteral("Report_Head");
    return QStringLiteral("Report_Head_") + QString::number(m_reportIndex);
}

void NReportHead::loadSettings()
{
    SettingsFile ini(categoryIniPath(m_category));
    ini.beginGroup(groupName());
    m_headMode = ini.value(QStringLiteral("HeadMode")).toInt();
    m_logoFileName = ini.value(QStringLiteral("Logo_FileName")).toString();
    m_logoFillMode = ini.value(QStringLiteral("Logo_FillMode")).toInt();
    m_logoWidthOffset = boundedLogoWidthOffset(ini.value(QStringLiteral("Logo_Width_Offset")).toInt());
    m_pictureFileName = ini.value(QStringLiteral("Pictrue_FileName")).toString();
    m_pictureFillMode = ini.value(QStringLiteral("Pictrue_FillMode")).toInt();
    m_pictureHeightOffset =
        boundedPictureHeightOffset(ini.value(QStringLiteral("Pictrue_Height_Offset")).toInt());
    const QString html = boundedText(ini.value(QStringLiteral("Text")).toString());
    ini.endGroup();

    setText(html);
    if (m_logoFileName.isEmpty())
        m_logoFileName = defaultPicturePath("logo.png");
    if (m_pictureFileName.isEmpty())
        m_pictureFileName = defaultPicturePath("picture.png");
    // Read only at the size the box draws them, when they are drawn.
    m_logoImage = QImage();
    m_pictureImage = QImage();
    m_logoSource = pictureSource(m_logoFileName, "logo.png", ":/reportHeadLogo.png");
    m_pictureSource = pictureSource(m_pictureFileName, "picture.png", ":/reportHeadPicture.png");
    layoutHead();
}

namespace {

// A text read for its structure only: nothing it names is fetched (Qt's
// own document would load and decode a named file, and wait on a FIFO).
class StructureOnlyDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

struct Tables {
    int depth = 0;
    qint64 cells = 0;
};

Tables tablesIn(const QTextFrame *frame)
{
    Tables found;
    for (const QTextFrame *child : frame->childFrames()) {
        const Tables inner = tablesIn(child);
        found.cells += inner.cells;
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            found.cells += qint64(table->rows()) * table->columns();
            found.depth = qMax(found.depth, inner.depth + 1);
        } else {
            found.depth = qMax(found.depth, inner.depth);
        }
    }
    return found;
}

QString plainHead(const QTextDocument &document)
{
    // Pictures and other objects of the cut text leave only their
    // placeholder character behind; it is dropped with them.
    QString plain = document.toPlainText();
    plain.remove(QChar::ObjectReplacementCharacter);
    return Qt::convertFromPlainText(plain.trimmed().left(NReportHead::KeptTextChars));
}

} // namespace

bool NReportHead::holdsTooMuch(const QTextDocument &document)
{
    const Tables tables = tablesIn(document.rootFrame());
    return tables.depth > MaxTableDepth || tables.cells > MaxTableCells;
}

QString NReportHead::boundedText(const QString &html)
{
    // Only a table can make a text of this size costly to lay out.
    if (html.size() <= MaxTextHtmlSize && !html.contains(QLatin1String("<table"), Qt::CaseInsensitive))
        return html;
    StructureOnlyDocument document;
    if (html.size() > MaxTextHtmlSize) {
        document.setHtml(html.left(MaxTextHtmlSize));
        return plainHead(document);
    }
    document.setHtml(html);
    return holdsTooMuch(document) ? plainHead(document) : html;
}

void NReportHead::reloadSettings()
{
    loadSettings();
}

int NReportHead::boundedLogoWidthOffset(int offset)
{
    return qBound(MinOffset, offset, MaxLogoWidthOffset);
}

int NReportHead::boundedPictureHeightOffset(int offset)
{
    return qBound(MinOffset, offset, MaxPictureHeightOffset);
}

bool NReportHead::save(QString *problem)
{
    return saveSettings(problem);
}

// The new picture copies are written first and the settings then name them;
// the copies they replace are deleted only when both are on the disk. A
// failure leaves the settings and every picture as they were.
bool NReportHead::saveSettings(QString *problem)
{
    const bool storesPicture = m_headMode == 1 || m_headMode == 3 || m_headMode == 5
                               || m_headMode == 6;
    const bool storesLogo = m_headMode == 4 || m_headMode == 5 || m_headMode == 6;
    const QString previousLogo = m_logoFileName;
    const QString previousPicture = m_pictureFileName;
    QStringList written;
    const bool saved = (!storesPicture
                        || storeImage(m_pictureFileName, wholeImage(m_pictureImage, m_pictureSource),
                                      written, problem))
                       && (!storesLogo
                           || storeImage(m_logoFileName, wholeImage(m_logoImage, m_logoSource),
                                         written, problem))
                       && writeSettings(problem);
    if (!saved) {
        for (const QString &copy : written)
            QFile::remove(copy);
        m_logoFileName = previousLogo;
        m_pictureFileName = previousPicture;
        return false;
    }
    for (const QString &previous : {previousLogo, previousPicture}) {
        if (previous != m_logoFileName && previous != m_pictureFileName
            && isOwnPictureCopy(previous))
            QFile::remove(previous);
    }
    return true;
}

bool NReportHead::writeSettings(QString *problem)
{
    SettingsFile ini(categoryIniPath(m_category));
    ini.beginGroup(groupName());
    ini.setValue(QStringLiteral("HeadMode"), m_headMode);
    ini.setValue(QStringLiteral("Logo_FileName"), m_logoFileName);
    ini.setValue(QStringLiteral("Logo_FillMode"), m_logoFillMode);
    ini.setValue(QStringLiteral("Logo_Width_Offset"), m_logoWidthOffset);
    ini.setValue(QStringLiteral("Pictrue_FileName"), m_pictureFileName);
    ini.setValue(QStringLiteral("Pictrue_FillMode"), m_pictureFillMode);
    ini.setValue(QStringLiteral("Pictrue_Height_Offset"), m_pictureHeightOffset);
    ini.setValue(QStringLiteral("Text"), text());
    ini.setValue(QStringLiteral("HeadHeightToPrint"), headHeight());
    ini.endGroup();
    return ini.flush(problem);
}

bool NReportHead::isOwnPictureCopy(const QString &path)
{
    static const QRegularExpression copyName(QStringLiteral("^[0-9a-fA-F]{32}\\.png$"));
    const QFileInfo info(path);
    if (!copyName.match(info.fileName()).hasMatch())
        return false;
    return QDir(info.absolutePath()) == QDir(AppGlobals::configDir);
}

// Writes a fresh copy of the picture (a null picture stores no name: the
// default picture is used) and names it in fileName; the copy it replaces is
// left to the caller, which deletes only copies this program made.
bool NReportHead::storeImage(QString &fileName, const QImage &image, QStringList &written,
                             QString *problem)
{
    if (image.isNull()) {
        fileName.clear();
        return true;
    }
    const QString copy = QDir(AppGlobals::configDir).filePath(newUuidText() + ".png");
    const QByteArray bytes = PictureFile::pngBytes(image);
    if (bytes.isEmpty()) {
        if (problem)
            *problem = QCoreApplication::translate("QObject", "图片无法转换为 PNG：%1")
                           .arg(QDir::toNativeSeparators(copy));
        return false;
    }
    if (!WholeFile::write(copy, bytes, problem))
        return false;
    written << copy;
    fileName = copy;
    return true;
}

int NReportHead::headHeight() const
{
    return height();
}

QString NReportHead::text() const
{
    return m_editText->toHtml();
}

void NReportHead::setHeadMode(int mode)
{
    m_headMode = mode;
    layoutHead();
}

void NReportHead::setLogoWidthOffset(int offset)
{
    m_logoWidthOffset = boundedLogoWidthOffset(offset);
    layoutHead();
}

void NReportHead::setPictureHeightOffset(int offset)
{
    m_pictureHeightOffset = boundedPictureHeightOffset(offset);
    layoutHead();
}

int NReportHead::setText(const QString &html)
{
    m_editText->setHtml(html);
    const int leftOut = textDocument()->leaveOutLargePictures();
    m_editText->document()->adjustSize();
    layoutHead();
    return leftOut;
}

PictureCheckedDocument *NReportHead::textDocument() const
{
    return static_cast<PictureCheckedDocument *>(m_editText->document());
}

void NReportHead::setLogoImage(const QImage &image)
{
    m_logoImage = image;
    m_logoSource.clear();
    renderImage(m_editLogo);
}

void NReportHead::setPictureImage(const QImage &image)
{
    m_pictureImage = image;
    m_pictureSource.clear();
    renderImage(m_editPicture);
}

// A picture saved is saved whole: the one chosen, or its file read again.
QImage NReportHead::wholeImage(const QImage &chosen, const QString &source)
{
    QImage whole = chosen;
    if (whole.isNull() && !source.isEmpty())
        PictureFile::read(source, whole);
    return whole;
}

// The picture of a file fitted into a box, decoded at the size the box draws
// it; kept, so that laying the head out again decodes nothing.
QImage NReportHead::fittedFromFile(const QString &source, QSize box, int fillMode, Fitted &fitted)
{
    if (fitted.source == source && fitted.box == box && fitted.fillMode == fillMode)
        return fitted.image;
    fitted = Fitted{source, box, fillMode, QImage()};
    QSize own;
    QImage decoded;
    if (PictureFile::header(source, &own) == PictureFile::Read::Ok
        && PictureFile::read(source, decoded, {drawnSize(own, box, fillMode)})
               == PictureFile::Read::Ok)
        fitted.image = fitImage(decoded, box, fillMode);
    return fitted.image;
}

void NReportHead::setLogoFillMode(int mode)
{
    m_logoFillMode = mode;
    renderImage(m_editLogo);
}

void NReportHead::setPictureFillMode(int mode)
{
    m_pictureFillMode = mode;
    renderImage(m_editPicture);
}

void NReportHead::layoutHead()
{
    const int L = BoxBase + m_logoWidthOffset;
    const int P = BoxBase + m_pictureHeightOffset;
    // The text box's width decides how the text wraps, so it is known
    // before the text's height is measured.
    int textWidth = 1010;
    if (m_headMode == 4 || m_headMode == 5)
        textWidth = 990 - L;
    m_editText->setLineWrapColumnOrWidth(qMax(1, textWidth));
    QTextDocument *doc = m_editText->document();
    doc->setTextWidth(qMax(1, textWidth));
    // A text taller than the page (a hand-edited font size) is cut by the
    // page anyway; its height is never taken beyond it.
    const int T = doc->isEmpty() ? QFontMetrics(m_editText->font()).height()
                                 : int(qBound(0.0, doc->size().height(), PageHeight)) + 1;

    bool logo = false, picture = false, textShown = false;
    QRect logoRect, pictureRect, textRect;
    int height = 40;
    switch (m_headMode) {
    case 1:
        picture = true;
        pictureRect = QRect(20, 20, 1010, P);
        height = P + 40;
        break;
    case 2:
        textShown = true;
        textRect = QRect(20, 20, 1010, T);
        height = T + 40;
        break;
    case 3:
        picture = textShown = true;
        pictureRect = QRect(20, 20, 1010, P);
        textRect = QRect(20, P + 40, 1010, T);
        height = P + T + 40;
        break;
    case 4: {
        logo = textShown = true;
        const int M = qMax(L, T);
        logoRect = QRect(20, 20 + (M - L) / 2, L, L);
        textRect = QRect(L + 20, 20 + (M - T) / 2, 990 - L, T);
        height = M + 40;
        break;
    }
    case 5: {
        logo = picture = textShown = true;
        const int M = qMax(L, P + T + 20);
        logoRect = QRect(20, 20 + (M - L) / 2, L, L);
        pictureRect = QRect(L + 40, 20, 990 - L, P);
        textRect = QRect(L + 40, P + 40, 990 - L, T);
        height = M + 40;
        break;
    }
    case 6: {
        logo = picture = textShown = true;
        const int M = qMax(L, P);
        logoRect = QRect(20, 20 + (M - L) / 2, L, L);
        pictureRect = QRect(L + 40, 20 + (M - P) / 2, 990 - L, P);
        textRect = QRect(20, M + 40, 1010, T);
        height = M + T + 60;
        break;
    }
    default:
        break;
    }

    if (m_headMode >= 1 && m_headMode <= 6) {
        const struct {
            QTextEdit *edit;
            bool shown;
            QRect rect;
        } boxes[] = {{m_editLogo, logo, logoRect},
                     {m_editPicture, picture, pictureRect},
                     {m_editText, textShown, textRect}};
        for (const auto &box : boxes) {
            if (box.shown)
                box.edit->setGeometry(box.rect);
            box.edit->setVisible(box.shown);
        }
    }
    renderImage(m_editLogo);
    renderImage(m_editPicture);
    resize(PageWidth, height);
    update();
}

QImage NReportHead::fitImage(const QImage &source, QSize size, int fillMode)
{
    if (size.width() < 1 || size.height() < 1)
        size = source.size();
    switch (fillMode) {
    case 0:
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    case 1:
        return source.scaledToWidth(size.width(), Qt::FastTransformation);
    case 2:
        return source.scaledToHeight(size.height(), Qt::FastTransformation);
    case 3:
        return source.copy(0, 0, size.width(), size.height());
    case 4:
        return source.copy((source.width() - size.width()) / 2,
                           (source.height() - size.height()) / 2, size.width(), size.height());
    default:
        return QImage();
    }
}

QImage NReportHead::placeholderImage(QTextEdit *edit) const
{
    QImage image(edit->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 128));
    const char *caption = edit == m_editLogo ? QT_TRANSLATE_NOOP("QObject", "商标")
                                             : QT_TRANSLATE_NOOP("QObject", "图片");
    const QString label = QStringLiteral("%1\n%2 × %3")
                              .arg(QCoreApplication::translate("QObject", caption))
                              .arg(edit->width())
                              .arg(edit->height());
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

void NReportHead::renderImage(QTextEdit *edit)
{
    const QImage *source = nullptr;
    const QString *file = nullptr;
    Fitted *kept = nullptr;
    int fillMode = 0;
    QString name;
    if (edit == m_editLogo) {
        source = &m_logoImage;
        file = &m_logoSource;
        kept = &m_logoFitted;
        fillMode = m_logoFillMode;
        name = QStringLiteral("logo");
    } else if (edit == m_editPicture) {
        source = &m_pictureImage;
        file = &m_pictureSource;
        kept = &m_pictureFitted;
        fillMode = m_pictureFillMode;
        name = QStringLiteral("picture");
    } else {
        return;
    }
    const QSize box(edit->width() - 7, edit->height() - 7);
    QImage fitted;
    if (!source->isNull())
        fitted = fitImage(*source, box, fillMode);
    else if (!file->isEmpty())
        fitted = fittedFromFile(*file, box, fillMode, *kept);
    if (source->isNull() && (file->isEmpty() || fitted.isNull()))
        fitted = fitImage(placeholderImage(edit), box, fillMode);

    edit->clear();
    QTextDocument *doc = edit->document();
    doc->addResource(QTextDocument::ImageResource, QUrl(name), fitted);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(fitted.width());
    format.setHeight(fitted.height());
    edit->textCursor().insertImage(format);
}

bool NReportHead::saveLogoPlaceholder(const QString &path) const
{
    return WholeFile::write(path, PictureFile::pngBytes(placeholderImage(m_editLogo)));
}

bool NReportHead::savePicturePlaceholder(const QString &path) const
{
    return WholeFile::write(path, PictureFile::pngBytes(placeholderImage(m_editPicture)));
}
