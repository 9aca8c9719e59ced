/*
 * Lays out the tested subject's fields as one text path on a page-wide block and paints it between
 * two rules. Settings are read from the category's ini file when the block is built, and the
 * setters store a new value and then rebuild. A rebuild runs updateLayout, which works out the
 * path, the block's height and the rules, and asks for a repaint; paintEvent only draws these kept
 * results. Under a height limit the layout works with a scaled copy of the font, so m_font and the
 * margins stay as set and are what saveSettings writes.
 */
#include "reports/NReportSubject.h"

#include "common/GlobalHelpers.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "common/TextLayout.h"
#include "reports/NReport.h"
#include "reports/ReportSettings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double PageWidth = NReport::PageWidth;
// The space kept free at the end of a field, before the next one begins.
constexpr double FieldGap = 8;

// A field's text inside its own width and row, whole: smaller or on two
// lines rather than cut (the number and the name identify the subject on
// paper); it never runs into the next field. A field without a width (a
// hand-edited row count) shows what the page can.
void addFieldText(QPainterPath &path, const QRectF &rect, const QFont &font, const QString &text)
{
    // The zero width comes from updateLayout's branch for row counts other than 2 and 3. The text
    // then gets the room up to the page's right edge.
    if (rect.width() <= 0) {
        addPathTextLeft(path, rect, font, visibleLine(text, font, PageWidth - rect.left()));
        return;
    }
    // The gap is taken off the width only here, so neighbouring rectangles can touch while their
    // texts stay apart.
    const WholeText whole = fitWholeText(text, font, rect.width() - FieldGap, rect.height());
    const double lineHeight = QFontMetricsF(whole.font).height();
    // Measured with the font the fit chose, which may be smaller than the one asked for, and
    // centred as a group: two lines of 15 in a row of 40 start 5 below its top.
    double top = rect.top() + (rect.height() - lineHeight * whole.lines.size()) / 2;
    for (const QString &line : whole.lines) {
        addPathTextLeft(path, QRectF(rect.left(), top, rect.width(), lineHeight), whole.font, line);
        top += lineHeight;
    }
}

} // namespace

// The settings must be loaded first, because setSubjectInfo lays the block out with their font,
// margins and row count. The empty texts give a first path holding only the labels.
NReportSubject::NReportSubject(char category, int reportIndex, QWidget *parent)
    : QFrame(parent), m_category(category), m_reportIndex(reportIndex),
      m_contentRect(0, 0, PageWidth, 0)
{
    loadSettings();
    setSubjectInfo(QString(), QString(), QString(), QString(), QString());
}

// Defined here, where QPainterPath is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
NReportSubject::~NReportSubject() = default;

QString NReportSubject::groupName() const
{
    // Index 0 or below uses the group without a suffix; index 2 gives "Report_Subject_2".
    if (m_reportIndex <= 0)
        return QStringLiteral("Report_Subject");
    return QStringLiteral("Report_Subject_") + QString::number(m_reportIndex);
}

void NReportSubject::loadSettings()
{
    SettingsFile ini(categoryIniPath(m_category));
    ini.beginGroup(groupName());
    // An absent or unreadable number arrives as 0, so the row count, line space and margins pass
    // through ReportLayout here just as they do in the setters.
    m_rowCount = ReportLayout::rowCount(ini.value(QStringLiteral("RowCount")).toInt());
    m_font.setFamily(reportFontFamily(ini.value(QStringLiteral("FontFamily")).toString()));
    ReportLayout::applyPointSize(m_font, ini.value(QStringLiteral("FontPointSize")).toDouble());
    m_font.setWeight(settingFlag(ini.value(QStringLiteral("FontBold"))) ? QFont::Bold
                                                                         : QFont::Normal);
    m_font.setItalic(settingFlag(ini.value(QStringLiteral("FontItalic"))));
    m_font.setUnderline(settingFlag(ini.value(QStringLiteral("FontUnderline"))));
    m_lineSpace = ReportLayout::lineSpace(ini.value(QStringLiteral("LineSpace")).toDouble());
    m_marginLeft = ReportLayout::margin(ini.value(QStringLiteral("Margins_Left")).toInt());
    m_marginRight = ReportLayout::margin(ini.value(QStringLiteral("Margins_Right")).toInt());
    m_marginTop = ReportLayout::margin(ini.value(QStringLiteral("Margins_Top")).toInt());
    m_marginBottom = ReportLayout::margin(ini.value(QStringLiteral("Margins_Bottom")).toInt());
    ini.endGroup();
}

void NReportSubject::reloadSettings()
{
    loadSettings();
    update();
}

bool NReportSubject::save(QString *problem)
{
    return saveSettings(problem);
}

bool NReportSubject::saveSettings(QString *problem)
{
    SettingsFile ini(categoryIniPath(m_category));
    ini.beginGroup(groupName());
    // This is the height as laid out, so a height limit in force shows in it. loadSettings does
    // not read it back.
    ini.setValue(QStringLiteral("SubjectHeightToPrint"), m_contentRect.height());
    ini.setValue(QStringLiteral("RowCount"), m_rowCount);
    ini.setValue(QStringLiteral("FontFamily"), m_font.family());
    // The size written is the chosen one, not that of m_drawnFont, so shrinking to a limit never
    // alters the stored setting.
    ini.setValue(QStringLiteral("FontPointSize"), m_font.pointSizeF());
    // Weight is kept as a flag only: anything above 57 comes back as QFont::Bold, the rest as
    // QFont::Normal.
    ini.setValue(QStringLiteral("FontBold"), m_font.weight() > 57 ? 1 : 0);
    ini.setValue(QStringLiteral("FontItalic"), m_font.style() != QFont::StyleNormal ? 1 : 0);
    ini.setValue(QStringLiteral("FontUnderline"), m_font.underline() ? 1 : 0);
    ini.setValue(QStringLiteral("LineSpace"), m_lineSpace);
    ini.setValue(QStringLiteral("Margins_Left"), m_marginLeft);
    ini.setValue(QStringLiteral("Margins_Right"), m_marginRight);
    ini.setValue(QStringLiteral("Margins_Top"), m_marginTop);
    ini.setValue(QStringLiteral("Margins_Bottom"), m_marginBottom);
    ini.endGroup();
    return ini.flush(problem);
}

void NReportSubject::setSubjectInfo(const QString &number, const QString &name,
                                    const QString &sex, const QString &age,
                                    const QString &remark)
{
    m_number = number;
    m_name = name;
    m_age = age;
    m_remark = remark;
    // An empty subject keeps the sex shown before.
    if (!number.isEmpty() || !name.isEmpty() || !age.isEmpty())
        m_sex = sex;
    rebuild();
}

int NReportSubject::heightToPrint() const
{
    // Rounded the same way as in scaleWithinLimit, so the height reported is the one compared with
    // the limit.
    return qRound(m_contentRect.height());
}

QMargins NReportSubject::margins() const
{
    return QMargins(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom);
}

void NReportSubject::setRowCount(int rows)
{
    m_rowCount = ReportLayout::rowCount(rows);
    rebuild();
}

void NReportSubject::setSubjectFont(const QFont &font)
{
    m_font = font;
    ReportLayout::applyPointSize(m_font, font.pointSizeF());
    rebuild();
}

void NReportSubject::setLineSpace(double factor)
{
    m_lineSpace = ReportLayout::lineSpace(factor);
    rebuild();
}

void NReportSubject::setMargins(const QMargins &margins)
{
    m_marginLeft = ReportLayout::margin(margins.left());
    m_marginTop = ReportLayout::margin(margins.top());
    m_marginRight = ReportLayout::margin(margins.right());
    m_marginBottom = ReportLayout::margin(margins.bottom());
    rebuild();
}

void NReportSubject::rebuild()
{
    updateLayout();
    update();
}

void NReportSubject::setHeightLimit(int limit)
{
    // An unchanged limit needs no new layout, so it can be set repeatedly at no cost.
    if (limit == m_heightLimit)
        return;
    m_heightLimit = limit;
    rebuild();
}

// Must keep the same formula as updateLayout, or the scale chosen here would not give the height
// drawn. The line space is a factor on the font's height and so shrinks along with it, while the
// margins have to be scaled explicitly.
double NReportSubject::heightAt(double scale) const
{
    const QFont font = scale < 1 ? scaledFont(m_font, scale) : m_font;
    return m_rowCount * QFontMetricsF(font).height() * m_lineSpace
           + scale * (m_marginTop + m_marginBottom);
}

// The largest scale, in steps of half a point, at which the block stays
// within its limit; at the smallest size it is as small as it gets.
double NReportSubject::scaleWithinLimit() const
{
    if (m_heightLimit < 0 || qRound(heightAt(1)) <= m_heightLimit)
        return 1;
    const double points = m_font.pointSizeF();
    // Sizes are counted in half points, so 6 points is 12. A font already at the minimum, or one
    // set in pixels, whose point size is -1, is left at full scale.
    int low = int(2 * MinPointSize), high = int(2 * points);
    if (points <= 0 || high <= low)
        return 1;
    // Halves the range, with low the size to fall back on and high taken as too tall. For a 10.5
    // point font where 8.5 fits and 9 does not, the range 12 to 21 tries 16 (fits), 18 (too tall)
    // and 17 (fits), then returns 8.5 / 10.5, about 0.81. If nothing fits, low stays at 12.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (qRound(heightAt(middle / 2.0 / points)) <= m_heightLimit ? low : high) = middle;
    }
    return low / 2.0 / points;
}

void NReportSubject::updateLayout()
{
    // Texts are appended to the path, so each layout starts from a new one; otherwise the old
    // texts would remain under the new.
    m_textPath = std::make_unique<QPainterPath>();
    const double scale = scaleWithinLimit();
    m_drawnSmaller = scale < 1;
    m_drawnFont = m_drawnSmaller ? scaledFont(m_font, scale) : m_font;
    const QFont &font = m_drawnFont;
    // The side margins are not scaled, since only the height is limited; the columns keep their
    // places when the text shrinks.
    const double x0 = m_marginLeft;
    const double y0 = m_marginTop * scale;
    const double W = PageWidth - m_marginLeft - m_marginRight;
    const double h = QFontMetricsF(font).height() * m_lineSpace;

    const QString texts[] = {tr("ID:") + m_number, tr("姓名:") + m_name, tr("性别:") + m_sex,
                             tr("测试年龄:") + m_age};
    QRectF rects[4];
    // Three rows hold two fields each in the first two and the remark in the third; two rows hold
    // all four fields side by side, a quarter of the width each, with the remark below.
    if (m_rowCount == 3) {
        rects[0] = QRectF(x0, y0, W / 2, h);
        rects[1] = QRectF(x0 + W / 2, y0, W / 2, h);
        rects[2] = QRectF(x0, y0 + h, W / 2, h);
        rects[3] = QRectF(x0 + W / 2, y0 + h, W / 2, h);
    } else if (m_rowCount == 2) {
        for (int i = 0; i < 4; ++i)
            rects[i] = QRectF(x0 + i * W / 4, y0, W / 4, h);
    } else {
        // Other row counts give no rectangles of their own to the four short
        // fields; they land at the block's corner as the layout defines.
        for (QRectF &r : rects)
            r = QRectF(x0, y0, 0, h);
    }
    for (int i = 0; i < 4; ++i)
        addFieldText(*m_textPath, rects[i], font, texts[i]);
    const double remarkTop = m_rowCount == 3 ? y0 + 2 * h : y0 + h;
    // Unlike the fields above, the remark is kept to one line, with the room from the left margin
    // to the page's edge.
    addPathTextLeft(*m_textPath, QRectF(x0, remarkTop, width(), h), font,
                    visibleLine(tr("备注:") + m_remark, font, PageWidth - x0));

    m_contentRect.setHeight(m_rowCount * h + (m_marginTop + m_marginBottom) * scale);
    // The rules sit inside the block by fixed distances that do not scale: a block 90 high has
    // them at 2 and 80.
    m_ruleRect = m_contentRect.adjusted(60, 2, -60, -10);
}

void NReportSubject::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::Qt4CompatiblePainting);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawRect(m_contentRect);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QLineF(m_ruleRect.topLeft(), m_ruleRect.topRight()));
    painter.drawLine(QLineF(m_ruleRect.bottomLeft(), m_ruleRect.bottomRight()));
    if (m_textPath) {
        // Without a pen only the glyph shapes are filled; the rules' pen of width 2 would thicken
        // every letter.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(*m_textPath);
    }
    // The base class may paint on this widget too, and a widget takes only one active painter at a
    // time.
    painter.end();
    QFrame::paintEvent(event);
}
