#include "reports/NReportHead.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/PictureCheckedDocument.h"
#include "common/PictureCache.h"
#include "common/PictureCopies.h"
#include "common/PictureFile.h"
#include "common/RegularFile.h"
#include "common/SettingsFile.h"
#include "common/ShownHtml.h"
#include "common/TextMarks.h"
#include "common/WholeFile.h"
#include "reports/HeadCheck.h"
#include "reports/HeadWords.h"
#include "reports/NReport.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PageWidth = NReport::PageWidth;
constexpr double PageHeight = NReport::PageHeight;
constexpr int BoxBase = 210; // side of the logo square and height of the picture before offsets
constexpr int FullWidth = PageWidth - 2 * 20; // a box across the page inside the head's margins
// The head editor's text box inside its form's margins.
constexpr int EditorTextWidth = 860;
const QString TextBoxStyle = QStringLiteral("background:transparent;border-width:0;border-style:outset");

// Where a head without a chosen picture looks: the shipped default beside
// the settings files, whatever the working folder is.
QString defaultPicturePath(const char *fileName)
{
    return QDir(AppGlobals::configDir).filePath(QString::fromLatin1(fileName));
}

// Head pictures fitted into their boxes, shared by every head: a report
// decodes its logo and picture only when their file or box has changed.
// A few, each no larger than its box.
struct FittedPicture {
    QString identity;
    QSize box;
    int fillMode = -1;
    QImage image;
};
constexpr int KeptFittedPictures = 8;

QList<FittedPicture> &fittedPictures()
{
    static QList<FittedPicture> kept;
    return kept;
}

// Where a fitted picture of the file's version is kept; -1: none.
int fittedAt(const QString &identity, QSize box, int fillMode)
{
    const QList<FittedPicture> &kept = fittedPictures();
    for (int i = 0; !identity.isEmpty() && i < kept.size(); ++i) {
        const FittedPicture &fitted = kept.at(i);
        if (fitted.identity == identity && fitted.box == box && fitted.fillMode == fillMode)
            return i;
    }
    return -1;
}

// Where a head picture is read from: the named file when it holds a picture
// a report can use; for the default name, when the installation put no
// picture beside the settings, the one built into the program, so a fresh
// station prints no placeholder boxes. Empty: the placeholder is shown, and
// the log says why. The header of each version of the file is read once:
// every report reads its head's settings again.
QString pictureSource(const QString &path, const char *defaultName, const char *resource,
                      const char *what)
{
    // A fresh station has no default file beside its settings: not worth a
    // word; anything else in its place (a folder, a FIFO) is named.
    const bool isDefault = path == defaultPicturePath(defaultName);
    const bool absentDefault =
        isDefault && RegularFile::look(path, RegularFile::Links::Follow).found == RegularFile::Found::Missing;
    if (PictureCache::header(path, nullptr, absentDefault || path.isEmpty() ? nullptr : what)
        == PictureFile::Read::Ok)
        return path;
    return isDefault ? QString::fromLatin1(resource) : QString();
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
        edit->setStyleSheet(TextBoxStyle);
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
    m_storedText = ini.value(QStringLiteral("Text")).toString();
    ini.endGroup();

    setText(checkedText(m_storedText, nullptr, textBoxWidth()));
    m_textSet = false;
    if (m_logoFileName.isEmpty())
        m_logoFileName = defaultPicturePath("logo.png");
    if (m_pictureFileName.isEmpty())
        m_pictureFileName = defaultPicturePath("picture.png");
    // Read only at the size the box draws them, when they are drawn.
    m_logoImage = QImage();
    m_pictureImage = QImage();
    m_logoSource = pictureSource(PictureCopies::fileToRead(m_logoFileName), "logo.png",
                                 ":/reportHeadLogo.png", "report logo");
    m_pictureSource = pictureSource(PictureCopies::fileToRead(m_pictureFileName), "picture.png",
                                    ":/reportHeadPicture.png", "report head");
    layoutHead();
}

// The head's own text box, styled as the station styles it.
QFont NReportHead::textFont()
{
    QTextEdit box;
    box.setStyleSheet(TextBoxStyle);
    box.ensurePolished();
    return box.document()->defaultFont();
}

QVector<int> NReportHead::textWidths()
{
    // Across the page; beside the logo at its smallest, default and largest
    // sides; in the editor's box.
    const int besideLogo = 990 - BoxBase;
    return {FullWidth, besideLogo - MinOffset, EditorTextWidth, besideLogo,
            besideLogo - MaxLogoWidthOffset};
}

QString NReportHead::checkedText(const QString &html, bool *asWords, int ownWidth)
{
    QVector<int> widths = textWidths();
    if (ownWidth > 0 && !widths.contains(ownWidth))
        widths.append(ownWidth);
    const bool rich = html.isEmpty()
                      || (html.size() <= MaxTextHtmlSize
                          && HeadCheck::verdictOf(html, textFont(), widths)
                                 == HeadCheck::Verdict::Rich);
    if (asWords)
        *asWords = !rich;
    return rich ? html : HeadWords::ofRichText(html);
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
    // A replaced copy is removed where it was read from: in a moved data
    // folder, the current configuration folder's.
    const QString logoRead = PictureCopies::fileToRead(m_logoFileName);
    const QString pictureRead = PictureCopies::fileToRead(m_pictureFileName);
    for (const QString &previous : {previousLogo, previousPicture}) {
        const QString read = PictureCopies::fileToRead(previous);
        if (read != logoRead && read != pictureRead && isOwnPictureCopy(read))
            QFile::remove(read);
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
    const QString written = m_textSet ? text() : m_storedText;
    ini.setValue(QStringLiteral("Text"), written);
    ini.setValue(QStringLiteral("HeadHeightToPrint"), headHeight());
    ini.endGroup();
    if (!ini.flush(problem))
        return false;
    m_storedText = written;
    m_textSet = false;
    return true;
}

bool NReportHead::isOwnPictureCopy(const QString &path)
{
    const QFileInfo info(path);
    if (!PictureCopies::isCopyName(info.fileName()))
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
    return m_text.isNull() ? ShownHtml::of(*m_editText->document()) : m_text;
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
    m_textSet = true;
    m_editText->setHtml(html);
    const int leftOut = textDocument()->leaveOutLargePictures();
    // Kept as given, so a text is saved as it was read: Qt's HTML of the
    // same document is larger and spelt otherwise. A text whose pictures
    // were left out is saved without them.
    m_text = leftOut == 0 ? html : QString();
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
// it; kept, so that laying a head out again, or the next report's head,
// decodes nothing.
QImage NReportHead::fittedFromFile(const QString &source, QSize box, int fillMode)
{
    QList<FittedPicture> &kept = fittedPictures();
    const int at = fittedAt(PictureFile::identity(source), box, fillMode);
    if (at >= 0) {
        kept.move(at, 0);
        return kept.first().image;
    }
    // Kept under the version that was read, whatever the name meant before.
    FittedPicture fitted{QString(), box, fillMode, QImage()};
    QSize own;
    QImage decoded;
    if (PictureCache::header(source, &own, "report head") == PictureFile::Read::Ok
        && PictureCache::read(source, decoded, {drawnSize(own, box, fillMode)}, "report head",
                              &fitted.identity)
               == PictureFile::Read::Ok)
        fitted.image = fitImage(decoded, box, fillMode);
    if (fitted.identity.isEmpty())
        return fitted.image;
    kept.prepend(fitted);
    while (kept.size() > KeptFittedPictures)
        kept.removeLast();
    return fitted.image;
}

// One file drawn in both boxes is decoded once, at a size that covers what
// each box draws; each box's picture is then scaled from that decode.
void NReportHead::decodeSharedPicture()
{
    if (!m_logoImage.isNull() || !m_pictureImage.isNull() || m_logoSource.isEmpty()
        || m_logoSource != m_pictureSource)
        return;
    const QSize logoBox(m_editLogo->width() - 7, m_editLogo->height() - 7);
    const QSize pictureBox(m_editPicture->width() - 7, m_editPicture->height() - 7);
    const QString identity = PictureFile::identity(m_logoSource);
    if (fittedAt(identity, logoBox, m_logoFillMode) >= 0
        && fittedAt(identity, pictureBox, m_pictureFillMode) >= 0)
        return;
    QSize own;
    if (PictureCache::header(m_logoSource, &own, "report head") != PictureFile::Read::Ok)
        return;
    const QSize both = drawnSize(own, logoBox, m_logoFillMode)
                           .expandedTo(drawnSize(own, pictureBox, m_pictureFillMode));
    QImage decoded;
    PictureCache::read(m_logoSource, decoded, {both}, "report head");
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

int NReportHead::textHeight() const
{
    const int textWidth = textBoxWidth();
    m_editText->setLineWrapColumnOrWidth(textWidth);
    QTextDocument *doc = m_editText->document();
    doc->setTextWidth(textWidth);
    // A text taller than the page (a hand-edited font size) is cut by the
    // page anyway; its height is never taken beyond it.
    return doc->isEmpty() ? QFontMetrics(m_editText->font()).height()
                          : int(qBound(0.0, doc->size().height(), PageHeight)) + 1;
}

QSize NReportHead::textRoom()
{
    return QSize(FullWidth, NReport::PageHeight);
}

// The text box's width decides how the text wraps, so it is known before
// the text's height is measured.
int NReportHead::textBoxWidth() const
{
    if (m_headMode == 4 || m_headMode == 5)
        return qMax(1, 990 - (BoxBase + m_logoWidthOffset));
    return FullWidth;
}

NReportHead::Geometry NReportHead::geometryFor(int T, int boxCap) const
{
    const int L = qMin(BoxBase + m_logoWidthOffset, boxCap);
    const int P = qMin(BoxBase + m_pictureHeightOffset, boxCap);
    Geometry g;
    switch (m_headMode) {
    case 1:
        g.picture = QRect(20, 20, FullWidth, P);
        g.height = P + 40;
        break;
    case 2:
        g.text = QRect(20, 20, FullWidth, T);
        g.height = T + 40;
        break;
    case 3:
        g.picture = QRect(20, 20, FullWidth, P);
        g.text = QRect(20, P + 40, FullWidth, T);
        g.height = P + T + 40;
        break;
    case 4: {
        const int M = qMax(L, T);
        g.logo = QRect(20, 20 + (M - L) / 2, L, L);
        g.text = QRect(L + 20, 20 + (M - T) / 2, 990 - L, T);
        g.height = M + 40;
        break;
    }
    case 5: {
        const int M = qMax(L, P + T + 20);
        g.logo = QRect(20, 20 + (M - L) / 2, L, L);
        g.picture = QRect(L + 40, 20, 990 - L, P);
        g.text = QRect(L + 40, P + 40, 990 - L, T);
        g.height = M + 40;
        break;
    }
    case 6: {
        const int M = qMax(L, P);
        g.logo = QRect(20, 20 + (M - L) / 2, L, L);
        g.picture = QRect(L + 40, 20 + (M - P) / 2, 990 - L, P);
        g.text = QRect(20, M + 40, FullWidth, T);
        g.height = M + T + 60;
        break;
    }
    default:
        g.height = 40;
        break;
    }
    return g;
}

int NReportHead::naturalHeight() const
{
    return geometryFor(textHeight()).height;
}

int NReportHead::heightWithoutText() const
{
    return geometryFor(0).height;
}

void NReportHead::setHeightLimit(int limit, int textLimit)
{
    if (limit == m_heightLimit && textLimit == m_textLimit)
        return;
    m_heightLimit = limit;
    m_textLimit = textLimit;
    layoutHead();
}

namespace {

struct TextLines {
    QVector<QPair<int, int>> spans; // top and bottom of every line
    QVector<int> chars; // the characters of every line, without breaks and pictures
    int lastBottom = 0;
    // The first line holds a picture (a pasted letterhead).
    bool firstHoldsPicture = false;
};

bool holdsPicture(const QTextBlock &block, const QTextLine &line)
{
    const int from = block.position() + line.textStart();
    const int to = from + line.textLength();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isImageFormat() && fragment.position() < to
            && fragment.position() + fragment.length() > from)
            return true;
    }
    return false;
}

TextLines textLines(QTextDocument *doc)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    TextLines lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *text = block.layout();
        if (!text)
            continue;
        // Lines are placed within their block, the block within the page.
        const qreal top = layout->blockBoundingRect(block).top() - text->boundingRect().top();
        const QString words = block.text();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const int bottom = int(std::ceil(top + line.y() + line.height()));
            if (lines.spans.isEmpty())
                lines.firstHoldsPicture = holdsPicture(block, line);
            lines.spans.append({int(top + line.y()), bottom});
            const QStringRef shown = words.midRef(line.textStart(), line.textLength());
            lines.chars.append(int(std::count_if(shown.cbegin(), shown.cend(), [](QChar c) {
                return c != QChar::ObjectReplacementCharacter && c != QChar::LineSeparator;
            })));
            lines.lastBottom = qMax(lines.lastBottom, bottom);
        }
    }
    return lines;
}

} // namespace

// The height at which the text's lines end whole, at most room: a line is
// never shown in part, and the space the whole text keeps under its last
// line stays under the last line shown, up to the next line. Only a first
// line that holds a picture taller than the room (a pasted letterhead)
// shows its top; a first line of text taller than the room shows nothing.
int NReportHead::wholeLinesHeight(int room, int wholeHeight) const
{
    QTextDocument *doc = m_editText->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const TextLines measured = textLines(doc);
    // The box may draw its text laid out for its screen's resolution, above
    // the one the text is measured at: a line must be whole in both.
    QPaintDevice *const measuredWith = layout->paintDevice();
    layout->setPaintDevice(m_editText->viewport());
    doc->markContentsDirty(0, doc->characterCount());
    const TextLines drawn = textLines(doc);
    layout->setPaintDevice(measuredWith);
    doc->markContentsDirty(0, doc->characterCount());

    const int below = qMax(0, wholeHeight - measured.lastBottom);
    const QVector<QPair<int, int>> lines = measured.spans + drawn.spans;
    int best = 0;
    for (const auto &candidate : lines) {
        const int cut = candidate.second;
        if (cut > room || cut <= best)
            continue;
        const bool splitsALine = std::any_of(lines.cbegin(), lines.cend(), [cut](const auto &l) {
            return l.first < cut && cut < l.second;
        });
        if (splitsALine)
            continue;
        // Glyphs reach a little beyond their line: the box stops halfway to
        // the next line.
        int height = qMin(cut + below, room);
        for (const auto &line : lines) {
            if (line.first >= cut)
                height = qMin(height, (cut + line.first) / 2);
        }
        best = qMax(best, height);
    }
    if (best > 0)
        return best;
    return measured.firstHoldsPicture ? room : 0;
}

int NReportHead::keptTextChars() const
{
    const TextLines lines = textLines(m_editText->document());
    int kept = 0;
    for (int i = 0; i < lines.spans.size(); ++i) {
        if (lines.spans.at(i).second <= m_textShown)
            kept += lines.chars.at(i);
    }
    return kept;
}

// The height of the text's lines that fit whole in a room beside the logo
// and the picture at their size: all of them, the first ones, or none where
// the head is taller than the room even without its text.
int NReportHead::keptTextHeight(int naturalText, int room) const
{
    const int height = geometryFor(naturalText).height;
    if (height <= room)
        return naturalText;
    const int textRoom = naturalText - (height - room);
    const int kept = textRoom > 0 ? wholeLinesHeight(textRoom, naturalText) : 0;
    return geometryFor(kept).height <= room ? kept : 0;
}

int NReportHead::leastHeight(int textLimit) const
{
    const int naturalText = textHeight();
    const int kept = textLimit < 0 ? naturalText : keptTextHeight(naturalText, textLimit);
    return geometryFor(kept, 1).height;
}

// The largest logo side and picture height that keep the head with a text
// of this height within a height; the smallest boxes are as far as a head
// gives way.
int NReportHead::largestBox(int textHeight, int height) const
{
    // Heights grow with the boxes.
    int low = 1, high = qMax(BoxBase + m_logoWidthOffset, BoxBase + m_pictureHeightOffset);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (geometryFor(textHeight, mid).height <= height)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// Over its text limit the text gives up its last lines. Under the height
// limit the logo and the picture are drawn smaller to keep the rest, and the
// text gives up more lines only beside the smallest boxes; a head taller
// than its limit even without its text draws them smaller too.
NReportHead::Geometry NReportHead::limitedGeometry(int naturalText, int *textShown) const
{
    *textShown = naturalText;
    const Geometry whole = geometryFor(naturalText);
    if (m_heightLimit < 0 || whole.height <= m_heightLimit)
        return whole;
    int kept = keptTextHeight(naturalText, qMax(m_heightLimit, m_textLimit));
    *textShown = kept;
    const Geometry asSet = geometryFor(kept);
    if (asSet.height <= m_heightLimit)
        return asSet;
    const int smallest = geometryFor(kept, 1).height;
    if (smallest <= m_heightLimit)
        return geometryFor(kept, largestBox(kept, m_heightLimit));
    if (kept > 0) {
        const int room = kept - (smallest - m_heightLimit);
        kept = room > 0 ? wholeLinesHeight(room, naturalText) : 0;
        *textShown = kept;
    }
    // What the lines given up leave under the limit goes to the page, not
    // the pictures: they stay at their smallest, or as large as costs no
    // height (a logo beside a taller text).
    return geometryFor(kept, largestBox(kept, geometryFor(kept, 1).height));
}

void NReportHead::layoutHead()
{
    const int naturalText = textHeight();
    int T = naturalText;
    const Geometry g = limitedGeometry(naturalText, &T);
    m_textCut = T < naturalText;
    m_textShown = T;

    if (m_headMode >= 1 && m_headMode <= 6) {
        const struct {
            QTextEdit *edit;
            QRect rect;
        } boxes[] = {{m_editLogo, g.logo}, {m_editPicture, g.picture}, {m_editText, g.text}};
        for (const auto &box : boxes) {
            const bool shown = !box.rect.isNull();
            if (shown)
                box.edit->setGeometry(box.rect);
            box.edit->setVisible(shown);
        }
    }
    // A box shorter than its text shows the text's top, wherever the
    // cursor would have it scrolled.
    m_editText->moveCursor(QTextCursor::Start);
    m_editText->verticalScrollBar()->setValue(0);
    decodeSharedPicture();
    renderImage(m_editLogo);
    renderImage(m_editPicture);
    resize(PageWidth, g.height);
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
    int fillMode = 0;
    QString name;
    if (edit == m_editLogo) {
        source = &m_logoImage;
        file = &m_logoSource;
        fillMode = m_logoFillMode;
        name = QStringLiteral("logo");
    } else if (edit == m_editPicture) {
        source = &m_pictureImage;
        file = &m_pictureSource;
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
        fitted = fittedFromFile(*file, box, fillMode);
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
