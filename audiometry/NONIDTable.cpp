/*
 * Holds one threshold record and paints it as a header line above two three-row grids, one per
 * ear. The record arrives whole, from stored text through setRecordText, or as bare thresholds
 * through setTotal. The header is a string built when the mode or title is set, not at paint time,
 * so later changes to the record do not reach it. drawSide paints either ear from the same code,
 * with gridGeometry deciding where its columns lie.
 */
#include "audiometry/NONIDTable.h"

#include "audiometry/AudiometryTables.h"
#include "audiometry/ONIDRecordText.h"

#include <QPainter>

namespace {

const QColor GridColor(QStringLiteral("#D0D4DA"));
const QColor GridFill(QStringLiteral("#FBFBFB"));
const QColor TextColor(QStringLiteral("#333333"));
// Qt reads eight digits as alpha first: 4c is 76 of 255, so the column lines are about 30% opaque.
const QColor ColumnLineColor(QStringLiteral("#4c7d7d7d"));

// Header row 30-49, air row 50-69, bone row 70-89.
constexpr int GridTop = 30;
constexpr int RowHeight = 20;

QFont tableFont(const char *family, int weight)
{
    // Sized in pixels, not points, so the text keeps its proportion to the fixed 20-pixel rows at
    // any screen DPI.
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(14);
    font.setWeight(weight);
    return font;
}

// An unmeasured level becomes a blank cell, so the EmptyLevel marker is not shown as a number.
QString valueText(int value)
{
    return value == EmptyLevel ? QString() : QString::number(value);
}

} // namespace

// Integer division leaves a remainder, and the label column absorbs it so that the last frequency
// column ends exactly on the grid's right edge. At table width 610 each grid is 285 wide with
// 40-pixel columns; the left one spans 10 to 295 and the right one starts at 315.
NONIDTable::GridGeometry NONIDTable::gridGeometry(int tableWidth, bool left)
{
    GridGeometry g;
    g.width = tableWidth / 2 - 20;
    g.x = left ? 10 : tableWidth - g.width - 10;
    g.columnWidth = g.width / 7;
    g.labelWidth = g.width - ONIDFreqCount * g.columnWidth;
    return g;
}

NONIDTable::NONIDTable(QWidget *parent)
    : QFrame(parent), m_textFont(tableFont("Source Han Sans Regular", QFont::Normal)),
      m_boldFont(tableFont("Source Han Sans Bold", 75))
{
    setFont(m_textFont);
}

void NONIDTable::setRecord(const ONIDTestRecord &record)
{
    m_record = record;
}

void NONIDTable::setAgeSex(int age, bool isMale)
{
    m_record.setAgeSex(age, isMale);
}

// Builds the header from the record as it is now, so the test info must be set before. Modes other
// than ListHeader get the long form with label and time; setTotal bypasses this method and
// supplies its own title.
void NONIDTable::setHeaderMode(int mode)
{
    m_headerMode = mode;
    const QString corrected = tr("气导听阈已进行年龄性别修正");
    if (mode == ListHeader) {
        m_headerText =
            QStringLiteral("%1:%2(%3)").arg(tr("测试编号"), m_record.testNumber, corrected);
    } else {
        m_headerText = QStringLiteral("%1  %2:%3    %4:%5(%6)")
                           .arg(m_record.indexLabel, tr("测试时间"), m_record.testTime,
                                tr("测试编号"), m_record.testNumber, corrected);
    }
}

void NONIDTable::setPureToneData(const QString &text)
{
    // Kept verbatim because recordText needs the original text beside the parsed record.
    m_pureToneText = text;
    m_record.setPureToneData(text);
    resize(width(), fixedHeight());
    update();
}

void NONIDTable::setTotal(const QString &title, const ONIDTestRecord &record)
{
    m_headerMode = TotalHeader;
    m_headerText = title;
    // Only the thresholds are taken over; test number, time, age and sex in m_record are left as
    // they were.
    for (int r = 0; r < ONIDRowCount; ++r)
        for (int f = 0; f < ONIDFreqCount; ++f)
            m_record.thresholds[r][f] = record.thresholds[r][f];
    resize(width(), fixedHeight());
    setFixedHeight(fixedHeight());
    update();
}

void NONIDTable::setHeaderText(const QString &text)
{
    m_headerText = text;
    update();
}

QString NONIDTable::recordText(const QString &dataDesc) const
{
    return onidRecordText(m_record, dataDesc, m_pureToneText);
}

void NONIDTable::setRecordText(int mode, int index, const QString &recordText)
{
    const ONIDRecordFields fields = parseOnidRecordText(recordText);
    // A record read from text replaces whatever the table showed before.
    m_record = ONIDTestRecord();
    // The order matters: the header reads the test info, and the pure-tone data needs age and sex
    // in place.
    m_record.setTestInfo(index, fields.testNumber, fields.testTime, fields.modelDigit);
    m_record.setAgeSex(fields.age, fields.isMale);
    setHeaderMode(mode);
    setPureToneData(fields.pureToneText());
}

void NONIDTable::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent starts another on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawText(QRect(10, 3, width() - 20, 24), Qt::AlignLeft | Qt::AlignBottom,
                         m_headerText);
        drawSide(painter, true);
        drawSide(painter, false);
    }
    QFrame::paintEvent(event);
}

void NONIDTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void NONIDTable::drawSide(QPainter &painter, bool left)
{
    painter.save();
    painter.setPen(GridColor);
    // A new painter has no brush, so report tables keep an unfilled grid.
    if (m_headerMode != ReportHeader)
        painter.setBrush(GridFill);
    const GridGeometry g = gridGeometry(width(), left);
    painter.drawRect(g.x, GridTop, g.width, 3 * RowHeight);
    painter.drawLine(g.x, GridTop + RowHeight, g.x + g.width, GridTop + RowHeight);
    painter.drawLine(g.x, GridTop + 2 * RowHeight, g.x + g.width, GridTop + 2 * RowHeight);

    painter.save();
    painter.setFont(m_boldFont);
    painter.setPen(TextColor);
    const QString rowLabels[3] = {left ? tr("左") : tr("右"), tr("气导"), tr("骨导")};
    for (int row = 0; row < 3; ++row)
        painter.drawText(QRect(g.x, GridTop + row * RowHeight, g.labelWidth, RowHeight),
                         Qt::AlignCenter, rowLabels[row]);
    // Brings back the regular font and the grid pen after the bold labels.
    painter.restore();

    const int airRow = left ? ONIDLeftAir : ONIDRightAir;
    const int boneRow = left ? ONIDLeftBone : ONIDRightBone;
    for (int f = 0; f < ONIDFreqCount; ++f) {
        const int x = g.x + g.labelWidth + f * g.columnWidth;
        painter.setPen(ColumnLineColor);
        // Each column draws just its left edge; the outer rectangle supplies the last right edge.
        painter.drawLine(x, GridTop, x, GridTop + 3 * RowHeight);
        painter.setPen(TextColor);
        painter.setFont(font());
        const QString texts[3] = {onidFreqLabels().at(f),
                                  valueText(m_record.thresholds[airRow][f]),
                                  valueText(m_record.thresholds[boneRow][f])};
        for (int row = 0; row < 3; ++row)
            painter.drawText(QRect(x, GridTop + row * RowHeight, g.columnWidth, RowHeight),
                             Qt::AlignCenter, texts[row]);
    }
    painter.restore();
}
