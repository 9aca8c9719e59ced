/*
 * Lays out and paints the foot of a report page. Texts become one vector path during layout, and
 * paintEvent() only fills that path and adds the rule, the signature and the logo at the places
 * layout left in the fields. The setters store a value and run the report kind's updateLayout(),
 * which is expected to start a new path, add its own lines and call layoutCommonLines(). Settings
 * are read and written by helpers that the kind's loadSettings() and saveSettings() combine, so
 * the order of keys and the group are the kind's choice.
 */
#include "reports/NReportInfoBase.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/PictureCache.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "common/TextLayout.h"
#include "reports/FootLineLayout.h"
#include "reports/NReport.h"
#include "reports/ReportSettings.h"
#include "users/SignatureFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// It is part of an item's text, so its drawn width counts when the foot lines are fitted into
// their columns.
const QString SignLine = QStringLiteral("____________________");
// The doctor's signature follows the caption on its line.
constexpr double SignaturePictureWidth = 128;

} // namespace

// Nothing is loaded or laid out here, because those steps are pure virtual in this class; a
// derived constructor has to start them. Until then the content height is 0.
NReportInfoBase::NReportInfoBase(QWidget *parent)
    : QFrame(parent), m_contentRect(0, 0, NReport::PageWidth, 0), m_logoPixmap(QStringLiteral(":/logo.png"))
{
}

// Defined here, where QPainterPath is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the path.
NReportInfoBase::~NReportInfoBase() = default;

void NReportInfoBase::setDemoData()
{
    // Set before setTestInfo(), whose layout already asks signaturePath() for a picture; in demo
    // mode a login is taken as a resource path and not looked up as a file.
    m_demoMode = true;
    setTestInfo(QString(), QStringLiteral("2020-03-02 14:00"), QStringLiteral("C11912001"),
                QString(), QString());
    // The name and login are stored after setTestInfo() has laid the block out with empty ones, so
    // they show only after another updateLayout(). In a language that is neither of these two,
    // both stay empty.
    if (AppGlobals::language == QLatin1String("zh")) {
        m_doctorName = tr("张三");
        m_doctorLogin = QStringLiteral(":/ESignDemo_CHS.png");
    } else if (AppGlobals::isEnglish()) {
        m_doctorName = tr("John Doe");
        m_doctorLogin = QStringLiteral(":/ESignDemo_EN.png");
    }
}

void NReportInfoBase::setTestInfo(const QString &testNumber, const QString &testTime,
                                  const QString &deviceSN, const QString &doctorLogin,
                                  const QString &doctorName)
{
    m_testNumber = testNumber;
    m_testTime = testTime;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a device name is not
    // taken for a placeholder.
    m_deviceText = QStringLiteral("%1[%2]").arg(AppGlobals::devices.value(deviceSN), deviceSN);
    m_doctorLogin = doctorLogin;
    m_doctorName = doctorName;
    updateLayout();
}

// The height comes from m_contentRect, which the layout helpers here do not set; they return the
// bottom they reached, and the kind's updateLayout() has to store it.
int NReportInfoBase::contentHeight() const
{
    return qRound(m_contentRect.height());
}

void NReportInfoBase::setFootExtraRowLimit(int rows)
{
    if (rows == m_footExtraRowLimit)
        return;
    m_footExtraRowLimit = rows;
    updateLayout();
}

void NReportInfoBase::setResultLineLimit(int lines)
{
    if (lines == m_resultLineLimit)
        return;
    m_resultLineLimit = lines;
    updateLayout();
}

// Each shown cell takes the next free place, so switching one on or off can move the ones after it
// to another column or line. That is why the whole block is laid out again.
void NReportInfoBase::setTestDateShow(bool show)
{
    m_testDateShow = show;
    updateLayout();
}

void NReportInfoBase::setPrintDateShow(bool show)
{
    m_printDateShow = show;
    updateLayout();
}

void NReportInfoBase::setTestNumberShow(bool show)
{
    m_testNumberShow = show;
    updateLayout();
}

void NReportInfoBase::setTestDeviceShow(bool show)
{
    m_testDeviceShow = show;
    updateLayout();
}

void NReportInfoBase::setTestDoctor(int mode, const QString &rename)
{
    m_testDoctorMode = mode;
    m_testDoctorRename = rename;
    updateLayout();
}

int NReportInfoBase::testDoctor(QString &rename) const
{
    rename = m_testDoctorRename;
    return m_testDoctorMode;
}

void NReportInfoBase::setDoctorSign(bool show, const QString &rename)
{
    m_doctorSignShow = show;
    m_doctorSignRename = rename;
    updateLayout();
}

bool NReportInfoBase::doctorSign(QString &rename) const
{
    rename = m_doctorSignRename;
    return m_doctorSignShow;
}

void NReportInfoBase::setTextContent(bool show, const QString &text, int align)
{
    m_textContentShow = show;
    m_textContentText = text;
    m_textContentAlign = align;
    updateLayout();
}

bool NReportInfoBase::textContent(QString &text, int &align) const
{
    text = m_textContentText;
    align = m_textContentAlign;
    return m_textContentShow;
}

void NReportInfoBase::setInfoFont(const QFont &font)
{
    m_blockFont = font;
    // The size goes through the same function as in readCommonSettings(), so a font set by the
    // editor and one read from the file follow one rule.
    ReportLayout::applyPointSize(m_blockFont, font.pointSizeF());
    updateLayout();
    update();
}

void NReportInfoBase::setLineSpace(double factor)
{
    // The factor is kept as ReportLayout::lineSpace() returns it, and that value is what
    // lineSpace() reports and the settings store.
    m_lineSpaceFactor = ReportLayout::lineSpace(factor);
    updateLayout();
    update();
}

bool NReportInfoBase::save(QString *problem)
{
    return saveSettings(problem);
}

// Only a repaint is requested here, so the kind's loadSettings() has to leave the block laid out
// for the values it read.
void NReportInfoBase::reloadSettings()
{
    loadSettings();
    update();
}

QString NReportInfoBase::signaturePath(const QString &login) const
{
    if (m_demoMode)
        return login;
    // A login that cannot name a file (a path, "..") has no signature; what
    // stands in a signature's place without being a regular file (a folder,
    // a FIFO, a link to a device) is none either, and the log says so.
    if (SignatureFile::exists(login))
        return SignatureFile::path(login);
    const QFileInfo other(SignatureFile::path(login));
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well; a
    // login with nothing at its path stays silent.
    if (!other.filePath().isEmpty() && (other.exists() || other.isSymLink()))
        PictureCache::header(other.filePath(), nullptr, "signature");
    return QString();
}

// Mode 0 adds the name, mode 1 adds it only when there is no signature picture, and mode 2 adds
// the line to sign on. With the caption "Tester" and the name "John Doe", mode 0 gives
// "Tester:John Doe", while mode 1 with a picture gives just "Tester:", as the picture is drawn
// after the colon.
QString NReportInfoBase::doctorText(int mode, bool hasPicture, const QString &rename,
                                    const QString &name)
{
    QString text = rename + QLatin1Char(':');
    if (mode == 0 || (mode == 1 && !hasPicture))
        text += name;
    else if (mode == 2)
        text += SignLine;
    return text;
}

// A layout pass has to begin with this call: the layout helpers append to a path that exists, so
// without it the old texts would stay under the new ones. The returned reference ends with the
// next call.
QPainterPath &NReportInfoBase::newTextPath()
{
    m_textPath = std::make_unique<QPainterPath>();
    return *m_textPath;
}

double NReportInfoBase::lineHeight() const
{
    return QFontMetricsF(m_blockFont).height() * m_lineSpaceFactor;
}

int NReportInfoBase::layoutCommonLines(QRectF firstLine)
{
    if (!m_textPath)
        newTextPath();
    QPainterPath &path = *m_textPath;
    // Here w is the right edge of the block with both margins counted, and the right margin
    // mirrors x. With x = 40 and w = 800 the rule runs from 40 to 760 and the logo starts at 800 -
    // 40 - 136 = 624.
    const double x = firstLine.x(), y0 = firstLine.y(), w = firstLine.width(),
                 h = firstLine.height();

    const bool doctorShown = m_testDoctorMode != 3;
    // The number of doctor items on the first line, 0 to 2. It picks the column count and the row
    // of the places table, so the three must be changed together.
    const int s = (m_doctorSignShow ? 1 : 0) + (doctorShown ? 1 : 0);
    const int columns = s > 0 ? 3 : 4;
    // The first line and the line the cells may open below it.
    QVector<FootLineLayout::Item> lines[2];
    int doctorItem = -1;
    bool hasPicture = false;
    if (doctorShown) {
        hasPicture = !signaturePath(m_doctorLogin).isEmpty();
        const QString text =
            doctorText(m_testDoctorMode, hasPicture, m_testDoctorRename, m_doctorName);
        const bool picture = m_testDoctorMode == 1 && hasPicture;
        // With three columns the doctor stands in column 1 when the signature line follows in
        // column 2, and otherwise in column 2 itself. The picture's width is passed along so that
        // room is kept for it behind the caption.
        lines[0] << FootLineLayout::Item{text, m_doctorSignShow ? columns - 2 : columns - 1,
                                         picture ? SignaturePictureWidth : 0.0};
        doctorItem = 0;
    }
    if (m_doctorSignShow)
        lines[0] << FootLineLayout::Item{m_doctorSignRename + QLatin1Char(':') + SignLine,
                                         columns - 1, 0.0};

    // The print date is fixed when the block is laid out, not when it is painted; a later repaint
    // shows the same minute.
    const QString printDate =
        QDateTime(AppGlobals::currentDate, AppGlobals::currentTime)
            .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const struct {
        bool shown;
        QString text;
    } cells[] = {{m_testDateShow, tr("测试日期:") + m_testTime},
                 {m_printDateShow, tr("打印日期:") + printDate},
                 {m_testNumberShow, tr("测试编号:") + m_testNumber},
                 {m_testDeviceShow, tr("测试设备:") + m_deviceText}};
    // Column of cell i and whether it opens a new line, by the number of
    // doctor items on the first line.
    static const struct {
        int column;
        bool newLine;
    } places[3][4] = {{{0, false}, {1, false}, {2, false}, {3, false}},
                      {{0, false}, {1, false}, {0, true}, {1, false}},
                      {{0, false}, {0, true}, {1, false}, {2, false}}};
    int line = 0;
    int i = 0;
    // Here i counts shown cells only, so a hidden one leaves no gap. With one doctor item and the
    // test date, number and device shown, date and number take columns 0 and 1 of the first line,
    // and the device opens the second line at column 0.
    for (const auto &cell : cells) {
        if (!cell.shown)
            continue;
        const auto place = places[s][i];
        if (place.newLine)
            line = 1;
        // The cells of the first line stand before its doctor items.
        const int at = line == 0 ? i : lines[1].size();
        lines[line].insert(at, FootLineLayout::Item{cell.text, place.column, 0.0});
        // Each cell inserted before the doctor item pushes it one place on; the index must follow,
        // as the signature's place is found through it below.
        if (line == 0 && doctorItem >= 0)
            ++doctorItem;
        ++i;
    }

    // Each text whole, in its column where it fits there.
    // Every text ends by the rule's right end.
    const FootLineLayout layout(m_blockFont, x, w, columns, h, w - x);
    m_commonTextRects.clear();
    m_signatureRect = QRectF();
    // Rows beyond the two lines only while the block, with the rule, the
    // free text and the kind's margin below them, stays on the page.
    const int lineCount = lines[1].isEmpty() ? 1 : 2;
    // The 2 * h and the 50 are the room kept below the rows. With 300 from y0 to the page's end
    // and h = 20 this gives (300 - 40 - 50) / 20 = 10 rows. A line height of 0 would divide by
    // zero, so the lines then get one row each.
    int rowsLeft = h > 0 ? int((NReport::PageHeight - y0 - 2 * h - 50) / h) : lineCount;
    if (m_footExtraRowLimit >= 0)
        rowsLeft = qMin(rowsLeft, lineCount + m_footExtraRowLimit);
    // Applied last, so that each line keeps at least one row even on a full page or with a limit
    // of 0.
    rowsLeft = qMax(lineCount, rowsLeft);
    double top = y0, y = y0;
    for (int k = 0; k < 2; ++k) {
        if (k == 1 && lines[1].isEmpty())
            break;
        QVector<FootLineLayout::Placed> placed;
        // While the first line is placed, one row is held back for the second. With two lines and
        // one extra row, rowsLeft is 3: the first may take 2, and the second gets whatever is then
        // left, 1 or 2.
        const int maxRows = rowsLeft - (lineCount - 1 - k);
        const int rows = layout.place(lines[k], top, &placed, maxRows);
        rowsLeft -= rows;
        // y stays at the top of the last row used, while top moves on to the next free one; the
        // rule below is measured from y.
        y = top + (rows - 1) * h;
        top += rows * h;
        for (int j = 0; j < placed.size(); ++j) {
            FootLineLayout::addToPath(path, placed.at(j), h);
            m_commonTextRects << placed.at(j).rect;
            // Relies on placed keeping the order of lines[0]. In other modes, or without a
            // picture, the rectangle stays empty and paintEvent() draws no signature.
            if (k == 0 && j == doctorItem && m_testDoctorMode == 1 && hasPicture)
                m_signatureRect = QRectF(placed.at(j).rect.left() + placed.at(j).textWidth,
                                         placed.at(j).rect.top(), SignaturePictureWidth, h);
        }
    }

    const double y2 = y + h + 10;
    m_separatorLine = QLineF(x, y2, w - x, y2);
    m_logoRect = QRect(int(w - x - 136), int(y2 + 5), 136, 30);
    if (m_textContentShow) {
        const QRectF rect(x, y2, w - 170 - x, h);
        // A text wider than its line shows its start, wherever it is aligned.
        const QString text = visibleLine(m_textContentText, m_blockFont, rect.width());
        // An alignment other than 0, 1 or 2 draws no free text, though its line still counts in
        // the returned height.
        switch (m_textContentAlign) {
        case 0:
            addPathTextLeft(path, rect, m_blockFont, text);
            break;
        case 1:
            addPathTextCenter(path, rect, m_blockFont, text);
            break;
        case 2:
            addPathTextRight(path, rect, m_blockFont, text);
            break;
        default:
            break;
        }
    }
    return int(y2 + h);
}

// Unlike in layoutCommonLines(), the width here is the real width from x on. The caption takes its
// own width cw first, and the wrapped lines all start behind it, so the text forms a block beside
// the caption.
int NReportInfoBase::layoutResultLines(QRectF firstLine, bool show, const QString &rename,
                                       const QString &text)
{
    const double x = firstLine.x(), y = firstLine.y(), w = firstLine.width(),
                 h = firstLine.height();
    // Cleared before the early return, so that a text now empty or hidden does not keep reporting
    // an earlier cut.
    m_resultCut = false;
    if (text.isEmpty() || !show)
        return int(y);
    if (!m_textPath)
        newTextPath();
    const QString caption = visibleLine(rename + QLatin1Char(':'), m_blockFont, w);
    const double cw = QFontMetricsF(m_blockFont).horizontalAdvance(caption);
    // No more lines than a page holds, nor than the page leaves the text; a
    // text cut there ends in "…" within the width.
    int maxLines = h > 0 ? qMax(1, int(NReport::PageHeight / h)) : 1;
    // A limit of 0 still gives one line; a negative one leaves the page's own bound in force.
    if (m_resultLineLimit >= 0)
        maxLines = qMin(maxLines, qMax(1, m_resultLineLimit));
    QStringList lines = wrapLines(text, m_blockFont, int(w - cw), maxLines, &m_resultCut);
    // The "…" is added before eliding because elidedText() returns a text that fits unchanged; a
    // short last line would otherwise show no sign of the cut. When the sum is too wide, eliding
    // shortens it and puts its own "…" at the end.
    if (m_resultCut)
        lines.last() = QFontMetricsF(m_blockFont)
                           .elidedText(lines.last() + QChar(0x2026), Qt::ElideRight, int(w - cw));
    const double H = lines.size() * h;
    addPathTextTopLeft(*m_textPath, QRectF(x, y, cw, H), m_blockFont, caption);
    addPathTextLines(*m_textPath, QRectF(x + cw, y, w - cw, H), m_blockFont,
                     lines.join(QLatin1Char('\n')));
    return int(y + H);
}

void NReportInfoBase::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::Qt4CompatiblePainting);
    // The pen is white like the brush, so the background gets no visible outline. It has to be
    // painted first, since it covers the whole content area.
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawRect(m_contentRect);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(m_separatorLine);
    if (m_textPath) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(*m_textPath);
    }
    // The path is looked up again at each paint, but the text and the rectangle date from the last
    // layout. A picture that appears later therefore needs an updateLayout() before it is drawn in
    // place of the name.
    if (m_testDoctorMode == 1) {
        const QString path = signaturePath(m_doctorLogin);
        // A file a report cannot use draws nothing (and is named in the
        // log); another is decoded once at the size it is drawn, for every
        // report after.
        const QSize size(qRound(m_signatureRect.width()), qRound(m_signatureRect.height()));
        QImage signature;
        if (!path.isEmpty() && !size.isEmpty())
            PictureCache::read(path, signature, {size, true}, "signature");
        if (!signature.isNull()) {
            painter.drawImage(m_signatureRect, signature.scaled(size, Qt::IgnoreAspectRatio,
                                                                Qt::FastTransformation));
        }
    }
    if (!m_logoPixmap.isNull())
        painter.drawPixmap(m_logoRect, m_logoPixmap);
    // The painter must be ended before the base class paints the frame, because a widget can have
    // only one active painter at a time.
    painter.end();
    QFrame::paintEvent(event);
}

// Fields are assigned directly instead of through the setters, so no layout runs for each key; the
// caller lays out once afterwards. An alignment or doctor mode that is not a number reads as 0:
// left-aligned, and the doctor's name.
void NReportInfoBase::readCommonSettings(SettingsFile &ini)
{
    m_blockFont.setFamily(reportFontFamily(ini.value(QStringLiteral("FontFamily")).toString()));
    ReportLayout::applyPointSize(m_blockFont, ini.value(QStringLiteral("FontPointSize")).toDouble());
    m_blockFont.setWeight(settingFlag(ini.value(QStringLiteral("FontBold"))) ? QFont::Bold
                                                                               : QFont::Normal);
    m_lineSpaceFactor = ReportLayout::lineSpace(ini.value(QStringLiteral("LineSpace")).toDouble());
    m_testDateShow = settingFlag(ini.value(QStringLiteral("TestDate_Show")));
    m_printDateShow = settingFlag(ini.value(QStringLiteral("PrintDate_Show")));
    m_testNumberShow = settingFlag(ini.value(QStringLiteral("TestNumber_Show")));
    m_testDeviceShow = settingFlag(ini.value(QStringLiteral("TestDevice_Show")));
    m_textContentShow = settingFlag(ini.value(QStringLiteral("TextContent_Show")));
    m_textContentText = ini.value(QStringLiteral("TextContent_Text")).toString();
    m_textContentAlign = ini.value(QStringLiteral("TextContent_Align")).toInt();
    m_doctorSignRename = ini.value(QStringLiteral("DoctorSign_Rename")).toString();
    m_doctorSignShow = settingFlag(ini.value(QStringLiteral("DoctorSign_Show")));
    m_testDoctorRename = ini.value(QStringLiteral("TestDoctor_Rename")).toString();
    m_testDoctorMode = ini.value(QStringLiteral("TestDoctor_Mode")).toInt();
}

void NReportInfoBase::writeCommonFontSettings(SettingsFile &ini) const
{
    ini.setValue(QStringLiteral("FontFamily"), m_blockFont.family());
    ini.setValue(QStringLiteral("FontPointSize"), m_blockFont.pointSizeF());
    // Only bold or not bold is stored. On the scale where Normal is 50, DemiBold 63 and Bold 75, a
    // DemiBold font is saved as bold and comes back as QFont::Bold.
    ini.setValue(QStringLiteral("FontBold"), flagText(m_blockFont.weight() > 57));
    ini.setValue(QStringLiteral("LineSpace"), m_lineSpaceFactor);
}

// flagText() here and settingFlag() in readCommonSettings() are a pair; a change to how a flag is
// written has to suit the reading side too.
void NReportInfoBase::writeCommonShowSettings(SettingsFile &ini) const
{
    ini.setValue(QStringLiteral("TestDate_Show"), flagText(m_testDateShow));
    ini.setValue(QStringLiteral("PrintDate_Show"), flagText(m_printDateShow));
    ini.setValue(QStringLiteral("TestNumber_Show"), flagText(m_testNumberShow));
    ini.setValue(QStringLiteral("TestDevice_Show"), flagText(m_testDeviceShow));
    ini.setValue(QStringLiteral("TextContent_Show"), flagText(m_textContentShow));
    ini.setValue(QStringLiteral("TextContent_Text"), m_textContentText);
    ini.setValue(QStringLiteral("TextContent_Align"), m_textContentAlign);
}

void NReportInfoBase::writeDoctorSettings(SettingsFile &ini) const
{
    ini.setValue(QStringLiteral("DoctorSign_Rename"), m_doctorSignRename);
    ini.setValue(QStringLiteral("DoctorSign_Show"), flagText(m_doctorSignShow));
    ini.setValue(QStringLiteral("TestDoctor_Rename"), m_testDoctorRename);
    ini.setValue(QStringLiteral("TestDoctor_Mode"), m_testDoctorMode);
}

// Has to run after readCommonSettings(), which overwrites both captions. An empty caption would
// leave a bare ":" before the name or the line. A block saved afterwards stores the filled
// caption, so it no longer counts as empty when read back.
void NReportInfoBase::fillCommonCaptions()
{
    if (m_doctorSignRename.isEmpty())
        m_doctorSignRename = translatedCaption("主治医师");
    if (m_testDoctorRename.isEmpty())
        m_testDoctorRename = translatedCaption("测试医师");
}
