/*
 * Draws one ear's audiogram from painter paths that are built ahead of time, so that paint() only
 * strokes and fills them. A rebuild runs in a fixed direction: the value table's height decides
 * the room left for the plot, the plot gives the column and level steps, and marks, cursor and
 * overlays are placed with those steps. Changes to the data go into the grid first, then into the
 * table, then into the marks. Mouse positions take the opposite way, from pixels through hitTest()
 * back to a frequency and a level. Switching refresh off holds back the builds of the option
 * setters, not those of data changes.
 */
#include "audiometry/AudiogramScene.h"

#include "audiometry/AudiogramSymbols.h"
#include "common/TextLayout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

// One character per frequency index. This mask selects indexes 2, 4, 6 and 8, which freqColumn()
// puts in columns 5, 7, 9 and 11, labelled 500, 1K, 2K and 4K; the next one leaves out 4K.
// isDegreePreset() compares the whole string, so another mask with the same meaning but a
// different length is no preset.
const QString WhoMask = QStringLiteral("001010101000000000");
const QString AnsiMask = QStringLiteral("001010100000000000");

const char *const MainFreqLabels[] = {"125", "250", "500", "1K", "2K", "4K", "8K"};
const char *const IntermediateFreqLabels[] = {"750", "1.5K", "3K", "6K"};

// Indexed by the label numbers in the band tables of buildDegreeBands(). The macro only marks the
// texts for translation; tr() looks them up when the bands are built.
const char *const DegreeLabels[] = {
    QT_TRANSLATE_NOOP("NAudiogram", "正常"), QT_TRANSLATE_NOOP("NAudiogram", "轻度"),
    QT_TRANSLATE_NOOP("NAudiogram", "中度"), QT_TRANSLATE_NOOP("NAudiogram", "中重度"),
    QT_TRANSLATE_NOOP("NAudiogram", "重度"), QT_TRANSLATE_NOOP("NAudiogram", "极度")};

// A letter is centred at column + k / 5, so k shifts it to the right in fifths of a column: "v"
// with column 3 and k 4 lies at 3.8, between 250 and 500 Hz. The level is in dB.
struct SpeechLetter {
    double column;
    const char *letter;
    double k;
    int level;
};

// Where the speech sounds lie on the audiogram, by frequency column.
const SpeechLetter SpeechLetters[] = {
    {3, "v", 4, 15},   {3, "z", 1, 20},     {3, "j", 0.5, 30}, {3, "d", 4, 35},  {3, "b", 5, 36},
    {3, "m", 3, 40},   {3, "n", 5, 42},     {3, "u", 4, 44},   {3, "e", 6, 43},  {3, "l", 8, 46},
    {5, "i", 2, 40},   {5, "a", 2.8, 42},   {5, "o", 2, 44},   {5, "r", 4, 48},  {7, "p", 4, 23},
    {7, "h", 5, 26},   {7, "g", 6, 30},     {7, "ch", 2, 35},  {7, "sh", 5, 40}, {9, "t", 6, 23},
    {9, "k", 4.8, 28}, {11, "th", 4.6, 14}, {11, "f", 2, 20},  {11, "s", 3, 23}};

// Corners as column and dB, not pixels; buildBanana() converts them. Column 10.5 is halfway
// between 3K and 4K.
const QPointF BananaOutline[] = {{3, 10},  {5, 20},    {10.5, 20}, {12, 10},
                                 {12, 40}, {10.5, 50}, {5, 50},    {3, 40}};

QString levelLabel(int level)
{
    // Spaces keep the right-aligned numbers of the level axis in one column.
    if (level == -10)
        return QStringLiteral(" -10");
    if (level == 0)
        return QStringLiteral("    0");
    if (level < 100)
        return QStringLiteral("  ") + QString::number(level);
    return QString::number(level);
}

void addLine(QPainterPath *path, QPointF from, QPointF to)
{
    path->moveTo(from);
    path->lineTo(to);
}

void addCenteredText(QPainterPath *path, double x, double baseline, const QFont &font,
                     const QString &text)
{
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    path->addText(QPointF(x - width / 2, baseline), font, text);
}

} // namespace

namespace {

QFont chartFont(const char *family, int weight)
{
    // The size is set in pixels because the layout reckons in pixels too and reserves room by the
    // font's height.
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(14);
    font.setWeight(weight);
    return font;
}

} // namespace

// m_table is constructed from the two fonts, so they have to be declared before it in the class:
// members are initialised in declaration order, whatever the order written here.
AudiogramScene::AudiogramScene()
    : m_regularFont(chartFont("Source Han Sans Regular", QFont::Normal)),
      m_boldFont(chartFont("Source Han Sans Bold", 75)), m_table(m_regularFont, m_boldFont)
{
}

// Only stores the side. Badge and colours read it at the next paint, but marks already built keep
// the old ear's symbols and offsets until buildPoints() runs again.
void AudiogramScene::setLeftEar(bool isLeft)
{
    m_isLeft = isLeft;
}

QColor AudiogramScene::earColor() const
{
    return m_isLeft ? QColor(16, 0, 213) : QColor(213, 0, 16);
}

QColor AudiogramScene::lightEarColor() const
{
    return m_isLeft ? QColor(65, 127, 220, 100) : QColor(219, 88, 113, 100);
}

// Needs a full rebuild, because the table takes its height from the plot and so changes the level
// step everything else is placed with.
void AudiogramScene::setTableShow(bool on)
{
    m_options.tableDisp = on;
    if (m_refreshEnabled)
        rebuild();
}

void AudiogramScene::setTableHeadShow(bool on)
{
    m_options.tableHead = on;
    if (m_refreshEnabled)
        rebuild();
}

void AudiogramScene::setAgeTableShift(bool on)
{
    m_options.ageTableShift = on;
    if (m_refreshEnabled)
        rebuild();
}

void AudiogramScene::setHighFreq(bool on)
{
    m_options.highFreq = on;
    if (m_refreshEnabled)
        rebuild();
}

// The correction moves no axis or table line, so rebuilding the marks is enough.
void AudiogramScene::setAgeChartShift(bool on)
{
    m_options.ageChartShift = on;
    if (m_refreshEnabled)
        buildPoints();
}

// Switching an overlay off builds nothing, as paint() then skips its path. Switching it on has to
// build it, since rebuild() leaves out overlays that are off and the old path may belong to
// another size.
void AudiogramScene::setDamageLevelShow(bool on)
{
    m_options.damageLevel = on;
    if (m_refreshEnabled && on)
        buildDegreeBands();
}

void AudiogramScene::setBananaLineShow(bool on)
{
    m_options.bananaLine = on;
    if (m_refreshEnabled && on)
        buildBanana();
}

void AudiogramScene::setLetterShow(bool on)
{
    m_options.letter = on;
    if (m_refreshEnabled && on)
        buildLetters();
}

// Setters called while refresh is off only record their option; switching it on again applies them
// together in one rebuild.
void AudiogramScene::setRefreshEnabled(bool on)
{
    m_refreshEnabled = on;
    if (on)
        rebuild();
}

bool AudiogramScene::setPtaFreq(const QString &mask)
{
    if (mask == m_ptaFreq)
        return false;
    // The old mask counts as well as the new one: on leaving a preset the bands have to be built
    // once more so that they disappear.
    const bool presetInvolved = isDegreePreset(mask) || isDegreePreset(m_ptaFreq);
    m_ptaFreq = mask;
    if (m_refreshEnabled && presetInvolved && m_options.damageLevel)
        buildDegreeBands();
    return true;
}

void AudiogramScene::setTestFreq(const QString &mask)
{
    m_testFreqText = mask;
    if (m_refreshEnabled)
        relayoutTable();
}

// Columns 2 and 4 hold no frequency, so the first three indexes take every other column: 0, 1, 2
// go to 1, 3, 5. From there the columns are consecutive, 3 to 6 up to 17 to 20.
// freqIndexOfColumn() is the inverse and must change together with this.
int AudiogramScene::freqColumn(int freqIndex)
{
    if (freqIndex == 0)
        return 1;
    if (freqIndex == 1)
        return 3;
    return freqIndex + 3;
}

bool AudiogramScene::isDegreePreset(const QString &mask)
{
    return mask == WhoMask || mask == AnsiMask;
}

// ---- cell changes ----

void AudiogramScene::setPoint(int row, int freqIndex, int value, int flag)
{
    const int oldValue = m_data.value(row, freqIndex);
    const int oldFlag = m_data.flag(row, freqIndex);
    if (!m_data.setCell(row, freqIndex, value, flag))
        return;
    // The table comes before the marks: a value that needs a new table layout can change the
    // plot's steps, and the marks have to be placed with the new ones.
    updateTableCell(row, freqIndex, value, oldValue);
    if (value != oldValue || flag != oldFlag)
        buildPoints();
}

void AudiogramScene::storeDeviceValue(const AudiometerDataInfo &report, int contraValue)
{
    int oldValue = EmptyLevel;
    int oldFlag = NoPointFlag;
    // The grid is changed here, before any table call, because the table is refilled from the
    // grid.
    const bool changed = m_data.applyDeviceAction(report, contraValue, &oldValue, &oldFlag);
    if (report.action == ActionClearAll) {
        // Rows 2-4 and forced columns may vanish with the points.
        relayoutTable();
        buildPoints();
        return;
    }
    const int row = report.mode;
    const int i = freqIndexOf(report.freqHz);
    if (!AudiogramData::isValidCell(row, i))
        return;
    updateTableCell(row, i, m_data.value(row, i), oldValue);
    if (changed)
        buildPoints();
}

bool AudiogramScene::setDeviceData(const AudiometerDataInfo &report, int contraValue,
                                   bool updateCursor)
{
    bool changed = false;
    // A report without an action, as when only the dial moves, skips the data and at most moves
    // the cursor.
    if (report.action >= ActionStoreHeard && report.action <= ActionClearAll) {
        if (report.isLeft == m_isLeft) {
            storeDeviceValue(report, contraValue);
            // An action for this ear counts as a change even when it repeats the stored values.
            // For the other ear only a bone report matters, and only if it turns a hint on or off.
            changed = true;
        } else if (report.mode == RowBone && m_data.recheckMaskHintForContraBone(report)) {
            buildPoints();
            changed = true;
        }
    }
    if (updateCursor) {
        // Kept so that rebuild() can place the cursor again after the steps have changed.
        m_cursorData = report;
        placeCursor(report);
    }
    return changed;
}

void AudiogramScene::placeCursor(const AudiometerDataInfo &report)
{
    moveCursorTo(report, true);
}

// The cursor follows the test tone when the report is for this ear, and the masking level when the
// other ear is tested with masking. Without masking this ear gets no sound, so a live report hides
// the cursor. With setLive false only the position is worked out anew and the visibility stays as
// it was.
void AudiogramScene::moveCursorTo(const AudiometerDataInfo &report, bool setLive)
{
    int level = report.levelDb;
    if (report.isLeft == m_isLeft) {
        if (setLive) {
            m_deviceLive = true;
            m_cursorOnTestEar = true;
        }
    } else if (report.maskDb == NoMaskingDb) {
        if (setLive)
            m_deviceLive = false;
        return;
    } else {
        if (setLive) {
            m_deviceLive = true;
            m_cursorOnTestEar = false;
        }
        level = report.maskDb;
    }
    // A frequency off the grid gives the point (0, 0), which paintCursor() takes as no position.
    m_cursorPos = pointPos(freqIndexOf(report.freqHz), level);
}

void AudiogramScene::clearAll()
{
    m_data.clearTables();
    rebuild();
}

// Merges into the points already there, as readDataText() does; call clearAll() first to replace
// them. An empty text changes nothing.
void AudiogramScene::setDataText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_data.readDataText(text);
    rebuild();
}

// ---- rebuild ----

void AudiogramScene::rebuild()
{
    // The order matters: buildFrame() subtracts the table's height, and everything after it uses
    // the steps buildFrame() sets.
    layoutTable();
    buildFrame();
    buildPoints();
    // A rebuild only moves the cursor: whether it is shown stays the owner's
    // and the last report's decision.
    moveCursorTo(m_cursorData, false);
    if (m_options.damageLevel)
        buildDegreeBands();
    if (m_options.bananaLine)
        buildBanana();
    if (m_options.letter)
        buildLetters();
}

void AudiogramScene::buildFrame()
{
    const QFontMetricsF metrics(m_regularFont);
    const double fh = metrics.height();
    const double W = m_size.width();
    const double H = m_size.height();
    m_xStep = (W - LeftMargin - 2) / columnCount();
    // The plot spans 15 steps of 10 dB, from -20 at the top to 130 at the bottom. If 450 pixels
    // are left after margins, bottom labels and table, a step is 30 pixels high.
    m_yStep = (H - TopMargin - fh - 10 - (m_options.tableDisp ? m_table.blockHeight() : 0)) / 15;
    // The smaller step decides, so marks fit both ways: steps of 40 and 30 give a mark size of
    // 7.5.
    m_markSize = 0.25 * qMin(m_xStep, m_yStep);

    m_paths.frame = QPainterPath();
    m_paths.intermediateLines = QPainterPath();
    m_paths.highFreqLines = QPainterPath();
    m_paths.axisText = QPainterPath();
    m_paths.levelCaption = QPainterPath();
    m_frameBuilt = true;
    // Too small for the margins and the table: nothing to draw on.
    if (m_xStep <= 0 || m_yStep <= 0)
        return;

    const double plotW = plotWidth();
    const double plotH = plotHeight();
    const double right = LeftMargin + plotW;
    const double bottom = TopMargin + plotH;
    m_paths.frame.addRect(QRectF(LeftMargin, TopMargin, plotW, plotH));
    // Fourteen lines from -10 to 120 dB; the first lies one step below the top edge, which stands
    // for -20.
    for (int i = 0; i < 14; ++i) {
        const double y = TopMargin + (i + 1) * m_yStep;
        addLine(&m_paths.frame, {LeftMargin, y}, {right, y});
        addPathTextRight(m_paths.axisText, QRectF(0, y - 0.75 * fh, 42, fh), m_regularFont,
                         levelLabel(-10 + 10 * i));
    }
    const double below = bottom + fh - 3;
    // Odd columns have their labels above the plot and even ones below, so close neighbours do not
    // run into each other. Columns 2 and 4 match neither branch and get no line.
    for (int u = 1; u <= 13; ++u) {
        const double x = columnX(u);
        if (u % 2 == 1) {
            addLine(&m_paths.frame, {x, TopMargin}, {x, bottom});
            addCenteredText(&m_paths.axisText, x, 17, m_regularFont,
                            QLatin1String(MainFreqLabels[u / 2]));
        } else if (u >= 6) {
            addLine(&m_paths.intermediateLines, {x, TopMargin}, {x, bottom});
            addCenteredText(&m_paths.axisText, x, below, m_regularFont,
                            QLatin1String(IntermediateFreqLabels[(u - 6) / 2]));
        }
    }
    if (m_options.highFreq) {
        for (int u = 14; u <= 20; ++u) {
            const double x = columnX(u);
            addLine(&m_paths.highFreqLines, {x, TopMargin}, {x, bottom});
            addCenteredText(&m_paths.axisText, x, u % 2 == 0 ? below : 17, m_regularFont,
                            audiogramHighFreqLabels().at(u - 14));
        }
    }
    m_paths.axisText.addText(QPointF(LeftMargin + m_xStep, below), m_regularFont,
                             tr("频率") + QStringLiteral(" Hz"));
    // Comes last because it needs the left edge of the finished level numbers.
    buildLevelCaption(m_paths.axisText.boundingRect().left());
}

// The caption runs down the left edge, clear of the level numbers whose left
// end is numbersLeft, from the 20 dB line on.
void AudiogramScene::buildLevelCaption(double numbersLeft)
{
    QPainterPath text;
    text.addText(QPointF(0, 0), m_regularFont, tr("听力级(dB)"));
    // The turned caption reaches from x - ink.bottom() to x - ink.top(). The second term centres
    // it between 0 and numbersLeft - 2, and the first keeps it from leaving the left edge. With
    // ink from -11 to 3 and numbers starting at 20, x is (3 + 20 - 2 - 11) / 2 = 5 and the caption
    // covers 2 to 16.
    const QRectF ink = text.boundingRect();
    // Turned a quarter clockwise, the ink's top ends up on the right.
    const double x = qMax(ink.bottom(), (ink.bottom() + numbersLeft - 2 + ink.top()) / 2);
    QTransform turn;
    turn.translate(x, TopMargin + 4 * m_yStep);
    turn.rotate(90);
    m_paths.levelCaption = turn.map(text);
}

// ---- value table ----

void AudiogramScene::relayoutTable()
{
    if (!m_options.tableDisp)
        return;
    const int oldBlock = m_table.blockHeight();
    layoutTable();
    if (m_table.blockHeight() != oldBlock)
        rebuild();
}

void AudiogramScene::layoutTable()
{
    if (!m_options.tableDisp)
        return;
    AudiogramValueTable::Options options;
    options.head = m_options.tableHead;
    options.highFreq = m_options.highFreq;
    options.ageTableShift = m_options.ageTableShift;
    m_table.layout(m_data, options, m_testFreqText, m_size);
}

void AudiogramScene::fillTableCells()
{
    if (m_table.laidOut())
        m_table.fillCells(m_data);
}

// The grid must already hold newValue, since a refill reads all cells from it. A value put into an
// empty cell can simply be added to the path; replacing or removing one needs a refill, because a
// text already in the path cannot be taken out singly.
void AudiogramScene::updateTableCell(int row, int freqIndex, int newValue, int oldValue)
{
    if (!m_options.tableDisp || newValue == oldValue)
        return;
    if (m_table.needsLayout(m_testFreqText, row, freqIndex, newValue))
        relayoutTable();
    else if (oldValue != EmptyLevel)
        m_table.fillCells(m_data);
    else
        m_table.addValue(m_data, row, freqIndex, newValue);
}

// ---- marks and lines ----

QPointF AudiogramScene::pointPos(int freqIndex, int level) const
{
    if (freqIndex < 0 || freqIndex >= AudiogramFreqCount)
        return {};
    return {columnX(freqColumn(freqIndex)), levelY(level)};
}

// Shortens a line so that it stops 1.5 mark sizes from the centre of the mark. From (100, 100) to
// (140, 130) the length is 50; with mark size 8 the cut is 12, which gives (109.6, 107.2). If the
// cut does not land between the two x positions, it is made in the opposite direction.
QPointF AudiogramScene::clipToMark(QPointF from, QPointF to) const
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Coinciding ends have no direction, and the division below needs a length.
    if (length == 0)
        return from;
    const QPointF step = d * (1.5 * m_markSize / length);
    const QPointF first = from + step;
    const bool between = (first.x() > from.x() && first.x() < to.x()) ||
                         (first.x() < from.x() && first.x() > to.x());
    return between ? first : from - step;
}

namespace {

// One line chain of a row: the outgoing end of the last linked point.
struct LineChain {
    bool open = false;
    QPointF lastEnd;

    // The first point after the start or a break draws nothing and only leaves its outgoing end
    // for the next one. Both ends of a line are cut clear of their marks.
    void link(QPainterPath *path, const AudiogramScene &scene, QPointF in, QPointF out)
    {
        if (open) {
            path->moveTo(scene.clipToMark(lastEnd, in));
            path->lineTo(scene.clipToMark(in, lastEnd));
        }
        open = true;
        lastEnd = out;
    }
    void breakChain() { open = false; }
};

// The levels at one frequency that a point's mark and lines keep clear of.
struct Neighbours {
    int air;
    int bone;
    int soundField;
    int correctedAir;
};

// Lays out the marks and lines of every point. Marks and line ends move
// sideways by a fixed offset where marks of other rows sit within 2 dB, so
// every mark stays readable.
class PointLayout {
public:
    // The sideways offset is a whole number of pixels, about two mark sizes: a mark size of 7.5
    // gives 16.
    PointLayout(const AudiogramScene &scene, AudiogramPathSet *paths)
        : m_scene(scene), m_data(scene.data()), m_paths(paths),
          m_off(static_cast<int>(2 * scene.markSize() + 1)), m_isLeft(scene.isLeft()),
          m_ageChart(scene.options().ageChartShift)
    {
    }

    void build()
    {
        // Without the high frequencies the chart ends at 8000 Hz: points of
        // 9000 Hz and up would fall on its edge or outside the widget.
        const int columns =
            m_scene.options().highFreq ? AudiogramFreqCount : AudiogramLowFreqCount;
        for (int r = 0; r < AudiogramRowCount; ++r) {
            // New chains for each row, so no line runs from the end of one row to the start of the
            // next.
            LineChain chain;
            LineChain correctedChain;
            for (int i = 0; i < columns; ++i) {
                // An empty cell is skipped without breaking the chain: points at 500 Hz and 2K are
                // joined across an empty 1K.
                if (m_data.isPoint(r, i))
                    addPoint(r, i, &chain, &correctedChain);
            }
        }
    }

private:
    void addPoint(int r, int i, LineChain *chain, LineChain *correctedChain)
    {
        const int v = m_data.value(r, i);
        const int flag = m_data.flag(r, i);
        const int air = m_data.value(RowAir, i);
        const Neighbours n{air, m_data.value(RowBone, i), m_data.value(RowSoundField, i),
                           m_data.corrected(i, air)};
        // With the age chart on, an air point is drawn twice: at its measured level and, in full
        // colour, at its corrected level. Each version has its own chain.
        const bool withCorrected = r == RowAir && m_ageChart;
        const QPointF P = markPosition(r, i, v, n);
        const QPointF Pc = m_scene.pointPos(i, n.correctedAir);
        addMark(markPathOf(r, i), P, r, flag);
        if (withCorrected)
            addMark(&m_paths->marks, Pc, r, flag);
        // A point without response ends the line: no line leads to it.
        if (!isPointResponse(flag)) {
            // The mark is already drawn; breaking both chains also keeps the next heard point from
            // being joined back to this one.
            chain->breakChain();
            correctedChain->breakChain();
            return;
        }
        QPointF L;
        QPointF S;
        lineEnds(r, v, P, n, &L, &S);
        chain->link(linePathOf(r), m_scene, L, S);
        if (withCorrected) {
            lineEnds(r, n.correctedAir, Pc, n, &L, &S);
            correctedChain->link(&m_paths->marks, m_scene, L, S);
        }
    }

    // Air marks stay on their column. On the left ear a bone mark gives way to the right and a
    // sound field mark to the left, on the right ear the other way round. With all three at 30 dB
    // on the left ear and an offset of 16, they sit at x + 16 for bone, x for air and x - 16 for
    // sound field.
    QPointF markPosition(int r, int i, int v, const Neighbours &n) const
    {
        QPointF P = m_scene.pointPos(i, v);
        const bool nearCorrected = m_ageChart && nearLevels(v, n.correctedAir);
        const double side = m_isLeft ? 1 : -1;
        if (r == RowBone && (nearLevels(v, n.air) || nearCorrected))
            P.rx() += side * m_off;
        if (r == RowSoundField && (nearLevels(v, n.air) || nearLevels(v, n.bone) || nearCorrected))
            P.rx() -= side * m_off;
        return P;
    }

    // The incoming and outgoing line ends of a heard point at its mark P.
    void lineEnds(int r, int v, QPointF P, const Neighbours &n, QPointF *in, QPointF *out) const
    {
        *in = *out = P;
        // The air mark stays in the middle, so each line end is moved out towards the side where
        // markPosition() puts the neighbour: on the left ear sound field is on the incoming side
        // and bone on the outgoing side.
        if (r == RowAir) {
            const int inNeighbour = m_isLeft ? n.soundField : n.bone;
            const int outNeighbour = m_isLeft ? n.bone : n.soundField;
            if (nearLevels(v, inNeighbour))
                in->rx() -= m_off;
            if (nearLevels(v, outNeighbour))
                out->rx() += m_off;
        } else if (r == RowBone || r == RowSoundField) {
            const int other = r == RowBone ? n.soundField : n.bone;
            // Counts how many marks the line would have to cross to reach this one. In a left ear
            // group of three with offset 16, the bone mark sits at x + 16 and k is 2, so the
            // incoming line ends at x - 16, on the far side of the group; the outgoing line starts
            // at the mark itself.
            const int k = (nearLevels(v, other) ? 1 : 0) +
                          (nearLevels(v, n.air) || nearLevels(v, n.correctedAir) ? 1 : 0);
            if ((r == RowBone) == m_isLeft)
                in->rx() -= m_off * k;
            else
                out->rx() += m_off * k;
        }
    }

    // A hinted air mark goes to the blinking path even with the age chart on. Its lines do not
    // blink, as linePathOf() takes no notice of hints.
    QPainterPath *markPathOf(int r, int i) const
    {
        if (r == RowAir && m_data.maskHint(i))
            return &m_paths->blink;
        if (r == RowAir && m_ageChart)
            return &m_paths->uncorrectedAir;
        return &m_paths->marks;
    }

    QPainterPath *linePathOf(int r) const
    {
        if (r != RowAir)
            return &m_paths->dottedLines;
        return m_ageChart ? &m_paths->uncorrectedAir : &m_paths->marks;
    }

    void addMark(QPainterPath *path, QPointF at, int r, int flag) const
    {
        audiogramSymbolPath(path, m_scene.markSize(), at.x(), at.y(), r, m_isLeft,
                            isPointMasked(flag), isPointResponse(flag));
    }

    const AudiogramScene &m_scene;
    const AudiogramData &m_data;
    AudiogramPathSet *m_paths;
    const double m_off;
    const bool m_isLeft;
    const bool m_ageChart;
};

} // namespace

// Starts from empty paths, because PointLayout only adds to them. It relies on the steps and mark
// size from the last buildFrame().
void AudiogramScene::buildPoints()
{
    if (m_xStep <= 0 || m_yStep <= 0)
        return;
    m_paths.marks = QPainterPath();
    m_paths.blink = QPainterPath();
    m_paths.dottedLines = QPainterPath();
    m_paths.uncorrectedAir = QPainterPath();
    PointLayout(*this, &m_paths).build();
}

// ---- overlays ----

void AudiogramScene::buildDegreeBands()
{
    // Emptied before the mask is checked, so a change to a mask that is no preset removes the old
    // bands.
    m_paths.degree = QPainterPath();
    const bool who = m_ptaFreq == WhoMask;
    if (!who && m_ptaFreq != AnsiMask)
        return;
    if (m_xStep <= 0 || m_yStep <= 0)
        return;
    struct Band {
        int level;
        int label;
    };
    static const Band AnsiBands[] = {{-10, 0}, {25, 1}, {40, 2}, {55, 3}, {70, 4}, {90, 5}};
    // Label 3 is left out here: the grade at 60 dB takes label 4 directly after label 2 at 40 dB.
    static const Band WhoBands[] = {{-10, 0}, {25, 1}, {40, 2}, {60, 4}, {80, 5}};
    const double left = LeftMargin;
    const double right = LeftMargin + plotWidth();
    auto addBand = [&](const Band &band) {
        // Two short strokes at the edges, 2.75 columns on the left and 1.25 on the right, leave
        // the middle free for the marks.
        const double y = levelY(band.level);
        addLine(&m_paths.degree, {left, y}, {left + 2.75 * m_xStep, y});
        addLine(&m_paths.degree, {right - 1.25 * m_xStep, y}, {right, y});
        addDegreeLabel(band.level, tr(DegreeLabels[band.label]));
    };
    if (who) {
        for (const Band &band : WhoBands)
            addBand(band);
    } else {
        for (const Band &band : AnsiBands)
            addBand(band);
    }
}

// A grade's name goes under its line, between it and the next line across
// the plot (the 10 dB grid or the next grade), so that no line strikes it
// through; a chart too low for its height draws it smaller.
void AudiogramScene::addDegreeLabel(int level, const QString &label)
{
    QPainterPath text;
    text.addText(QPointF(0, 0), m_regularFont, label);
    const QRectF ink = text.boundingRect();
    // A grade between two grid lines (25, 55 dB) has only half a step there:
    // then the step below it.
    const int next = qMin((level / 10 + 1) * 10, 130);
    double top = levelY(level);
    double room = levelY(next) - top - 2;
    const double stepBelow = levelY(next + 10) - levelY(next) - 2;
    // At 30 pixels per step, 25 dB has 15 - 2 = 13 pixels down to the 30 dB line. A label 14 high
    // does not fit, so it moves to the full step from 30 to 40 with 28 pixels of room and keeps
    // its size.
    if (room < ink.height() && next < 130 && stepBelow > room + 1) {
        top = levelY(next);
        room = stepBelow;
    }
    const double scale = qMin(1.0, room / ink.height());
    QTransform place;
    // Centres the ink rather than the baseline, which is why the scaled ink top is subtracted.
    place.translate(58, top + 1 + (room - scale * ink.height()) / 2 - scale * ink.top());
    place.scale(scale, scale);
    m_paths.degree.addPath(place.map(text));
}

void AudiogramScene::buildBanana()
{
    QPolygonF polygon;
    for (const QPointF &p : BananaOutline)
        polygon << QPointF(columnX(p.x()), levelY(p.y()));
    polygon << polygon.first();
    m_paths.banana = QPainterPath();
    m_paths.banana.addPolygon(polygon);
    m_paths.banana.closeSubpath();
}

void AudiogramScene::buildLetters()
{
    m_paths.letters = QPainterPath();
    const QFontMetricsF metrics(m_regularFont);
    const double fh = metrics.height();
    for (const SpeechLetter &l : SpeechLetters) {
        // A quarter of the font height below the level, since text is placed by its baseline and
        // would otherwise stand above its dB value.
        addLetter(columnX(l.column + l.k / 5), levelY(l.level) + fh / 4, metrics,
                  QLatin1String(l.letter));
    }
}

void AudiogramScene::addLetter(double x, double baseline, const QFontMetricsF &metrics,
                               const QString &letter)
{
    m_paths.letters.addText(QPointF(x - metrics.horizontalAdvance(letter) / 2, baseline),
                            m_regularFont, letter);
}

// ---- mouse geometry ----

int AudiogramScene::hitTest(QPoint pos, int *column, int *halfStep) const
{
    if (m_xStep <= 0 || m_yStep <= 0)
        return -1;
    const int left = static_cast<int>(LeftMargin);
    const int top = static_cast<int>(TopMargin);
    const int width = static_cast<int>(plotWidth());
    const int height = static_cast<int>(plotHeight());
    if (pos.x() < left || pos.x() > left + width || pos.y() < top || pos.y() > top + height)
        return -1;
    const int u = static_cast<int>(roundHalfUp((pos.x() - LeftMargin) / m_xStep));
    // Half steps of 5 dB counted from the top edge: with 30 pixels per step, 125 pixels down is
    // 8.33, rounded to 8, and callers turn that into 5 * 8 - 20 = 20 dB.
    const int v = static_cast<int>(roundHalfUp(2 * (pos.y() - TopMargin) / m_yStep));
    if (u > 20 || (u >= 14 && !m_options.highFreq))
        return -1;
    if (u < 6 && u % 2 == 0)
        return 0;
    if (column)
        *column = u;
    if (halfStep)
        *halfStep = v;
    return 1;
}

// Passes on the result of hitTest(); both texts are left untouched unless it is 1.
int AudiogramScene::hoverText(QPoint pos, QString *freqText, QString *dbText) const
{
    int u = 0;
    int v = 0;
    const int hit = hitTest(pos, &u, &v);
    if (hit != 1)
        return hit;
    *dbText = QString::number(5 * v - 20);
    if (u > 13 && m_options.highFreq)
        *freqText = audiogramHighFreqLabels().at(u - 14);
    else if (u % 2 == 1)
        *freqText = QLatin1String(MainFreqLabels[(u - 1) / 2]);
    else
        *freqText = QLatin1String(IntermediateFreqLabels[(u - 6) / 2]);
    return hit;
}

namespace {

// Only for columns that hitTest() accepts: 1, 3, 5 give 0, 1, 2 and 6 gives 3. Columns 2 and 4
// would wrongly share the index of the column before them.
int freqIndexOfColumn(int u)
{
    return u <= 5 ? (u - 1) / 2 : u - 3;
}

} // namespace

// Snaps to the nearest frequency and 5 dB level and overwrites the cell. The masking hint is not
// judged here, and buildPoints() is not called directly.
bool AudiogramScene::placePointAt(QPoint pos, int row, int flag, int *freqIndex, int *level)
{
    int u = 0;
    int v = 0;
    if (hitTest(pos, &u, &v) != 1 || row < 0 || row >= AudiogramRowCount)
        return false;
    const int i = freqIndexOfColumn(u);
    const int newLevel = 5 * v - 20;
    const int oldValue = m_data.value(row, i);
    const int oldFlag = m_data.flag(row, i);
    m_data.setCell(row, i, newLevel, flag);
    if (newLevel != oldValue || flag != oldFlag)
        updateTableCell(row, i, newLevel, oldValue);
    if (freqIndex)
        *freqIndex = i;
    if (level)
        *level = newLevel;
    return true;
}

// True means that pos names a cell, not that a point was there to remove.
bool AudiogramScene::removePointAt(QPoint pos, int row)
{
    int u = 0;
    int v = 0;
    if (hitTest(pos, &u, &v) != 1 || row < 0 || row >= AudiogramRowCount)
        return false;
    const int i = freqIndexOfColumn(u);
    const int oldValue = m_data.value(row, i);
    m_data.setCell(row, i, EmptyLevel, NoPointFlag);
    // A removed air point needs no masking any more, as after a device delete.
    if (row == RowAir)
        m_data.setMaskHint(i, false);
    updateTableCell(row, i, EmptyLevel, oldValue);
    buildPoints();
    return true;
}

// ---- painting ----

void AudiogramScene::paintBadge(QPainter *painter) const
{
    QPainterPath badge;
    badge.addRoundedRect(QRectF(10, 0, 32, 32), 3, 3);
    painter->setPen(Qt::white);
    painter->fillPath(badge, earColor());
    painter->drawPath(badge);
    painter->setFont(m_boldFont);
    painter->drawText(QRectF(10, 0, 32, 32), Qt::AlignCenter, m_isLeft ? tr("左") : tr("右"));
}

void AudiogramScene::paintCursor(QPainter *painter) const
{
    if (!m_deviceLive)
        return;
    if (std::abs(m_cursorPos.x()) < 1e-12 && std::abs(m_cursorPos.y()) < 1e-12)
        return;
    const double r = 1.5 * m_markSize;
    const QPointF c = m_cursorPos;
    if (m_cursorOnTestEar) {
        painter->setPen(QPen(earColor(), 2.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() - 2 * r, c.y()));
        painter->drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() - 2 * r));
        painter->drawLine(QPointF(c.x() + r, c.y()), QPointF(c.x() + 2 * r, c.y()));
        painter->drawLine(QPointF(c.x(), c.y() + r), QPointF(c.x(), c.y() + 2 * r));
        const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree: each arc spans 43.75 degrees, starting
        // at 25, 112.5, 206.25 and 293.75, which leaves gaps where the four strokes point
        // outwards.
        for (int start : {400, 1800, 3300, 4700})
            painter->drawArc(circle, start, 700);
    } else {
        QPen soft(lightEarColor(), 20);
        soft.setCapStyle(Qt::RoundCap);
        painter->setPen(soft);
        // A single point drawn with a round pen 20 wide becomes a soft disc.
        painter->drawPoint(c);
    }
}

void AudiogramScene::paint(QPainter *painter) const
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                            QPainter::Qt4CompatiblePainting);
    paintBadge(painter);
    painter->setBrush(Qt::NoBrush);

    const QPen black(Qt::black);
    if (m_options.tableDisp && m_table.laidOut()) {
        painter->setPen(black);
        painter->drawPath(m_table.gridPath());
        painter->fillPath(m_table.labelPath(), Qt::black);
        painter->fillPath(m_table.valuePath(), Qt::black);
    }
    // Until buildFrame() has run once there are no steps, and so nothing of the chart to draw.
    if (!m_frameBuilt)
        return;
    painter->setPen(black);
    painter->drawPath(m_paths.frame);
    painter->fillPath(m_paths.axisText, Qt::black);

    painter->fillPath(m_paths.levelCaption, Qt::black);

    painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter->drawPath(m_paths.intermediateLines);
    if (m_options.highFreq) {
        painter->setPen(QPen(Qt::black, 1, Qt::DashDotDotLine));
        painter->drawPath(m_paths.highFreqLines);
    }
    if (m_options.damageLevel) {
        painter->setPen(QPen(Qt::black, 0.9));
        painter->drawPath(m_paths.degree);
        // The path holds both strokes and label glyphs: the pen draws the lines, while the fill
        // only affects the letters, as the lines enclose no area.
        painter->fillPath(m_paths.degree, Qt::black);
    }
    if (m_options.bananaLine) {
        painter->setPen(QPen(Qt::black, 1.0));
        painter->setBrush(QColor(29, 32, 136, 39));
        painter->drawPath(m_paths.banana);
        // Without this the translucent brush would also fill the marks and lines drawn next.
        painter->setBrush(Qt::NoBrush);
    }
    if (m_options.letter)
        painter->fillPath(m_paths.letters, Qt::black);

    QPen earPen(earColor(), 2.0);
    painter->setPen(earPen);
    painter->drawPath(m_paths.marks);
    earPen.setStyle(Qt::DotLine);
    painter->setPen(earPen);
    painter->drawPath(m_paths.dottedLines);
    // Hinted marks are drawn only in this phase, so toggling it between repaints makes them flash
    // without rebuilding a path.
    if (m_blinkPhase) {
        painter->setPen(QPen(earColor(), 2.0));
        painter->drawPath(m_paths.blink);
    }
    QColor faded = earColor();
    faded.setAlpha(80);
    painter->setPen(QPen(faded, 2.0));
    painter->drawPath(m_paths.uncorrectedAir);

    // Drawn last, so that the cursor stays on top of the marks.
    paintCursor(painter);
}
