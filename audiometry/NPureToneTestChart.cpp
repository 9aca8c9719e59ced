/*
 * Places the audiograms of both ears side by side and does the work that needs the two together.
 * Settings are fanned out to both charts, and m_diagnosis gets pointers to their data for its
 * averages and texts. A point from the device or the mouse goes into an audiogram, and the
 * opposite ear's threshold then helps decide whether an air point carries a masking hint. Hints on
 * either side drive one shared blink timer through updateBlink(). Mouse input works through an
 * event filter on both charts, which setManualInput() installs and removes.
 */
#include "audiometry/NPureToneTestChart.h"

#include "audiometry/NAudiogram.h"
#include "audiometry/PureToneChartSettings.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QSpacerItem>

namespace {

// The built-in sample of the settings pages: a man of 40, air and bone of
// both ears from 125 to 8000 Hz, all heard without masking.
const char DemoTestData[] =
    "0,0,20,1|0,1,15,1|0,2,25,1|0,3,20,1|0,4,10,1|0,5,10,1|0,6,20,1|0,7,10,1|0,8,20,1|"
    "0,9,10,1|0,10,10,1|1,0,5,1|1,1,10,1|1,2,5,1|1,3,5,1|1,4,5,1|1,5,0,1|1,6,5,1|1,7,0,1|"
    "1,8,5,1|1,9,0,1|1,10,0,1}{"
    "0,0,15,1|0,1,10,1|0,2,5,1|0,3,10,1|0,4,5,1|0,5,5,1|0,6,10,1|0,7,15,1|0,8,15,1|"
    "0,9,15,1|0,10,10,1|1,0,0,1|1,1,0,1|1,2,-5,1|1,3,0,1|1,4,0,1|1,5,-5,1|1,6,0,1|1,7,5,1|"
    "1,8,10,1|1,9,10,1|1,10,0,1";

// The height of each audiogram in a report. With the margins reportHeight() comes to 20 + 626 + 10
// = 656 pixels, so a changed margin changes the report as well.
const int ReportChartHeight = 626;
const int ChartTopMargin = 20;
const int ChartBottomMargin = 10;

NAudiogram *newAudiogram(QWidget *parent, const char *name)
{
    auto *chart = new NAudiogram(parent);
    chart->setObjectName(QLatin1String(name));
    chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart->setFrameShape(QFrame::StyledPanel);
    chart->setFrameShadow(QFrame::Raised);
    return chart;
}

} // namespace

NPureToneTestChart::NPureToneTestChart(QWidget *parent)
    : QFrame(parent), m_diagnosis(nullptr, nullptr)
{
    setObjectName(QStringLiteral("NPureToneTestChart"));
    resize(1213, 658);
    setWindowTitle(tr("Frame"));

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setContentsMargins(0, ChartTopMargin, 0, ChartBottomMargin);
    m_innerGrid = new QGridLayout();
    m_innerGrid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(m_innerGrid, 0, 0);

    m_right = newAudiogram(this, "frameRightChart");
    m_left = newAudiogram(this, "frameLeftChart");
    // Columns 0, 2 and 4 are spacers, 1 and 3 hold the audiograms with equal stretch. setReverse()
    // relies on the numbers 1 and 3.
    m_innerGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                         0);
    m_innerGrid->addWidget(m_right, 0, 1);
    m_innerGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum), 0,
                         2);
    m_innerGrid->addWidget(m_left, 0, 3);
    m_innerGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                         4);
    m_innerGrid->setColumnStretch(1, 1);
    m_innerGrid->setColumnStretch(3, 1);

    QMetaObject::connectSlotsByName(this);
    connect(&m_blinkTimer, &QTimer::timeout, this, &NPureToneTestChart::onTimeout);
    m_left->setLeftEar(true);
    m_right->setLeftEar(false);
    // The charts do not exist yet in the initialiser list, so m_diagnosis starts with null
    // pointers and gets the real ones here. The assignment replaces its settings too, so it has to
    // come before any loadSettings(). The charts are children of this widget and outlive the
    // member that points to their data.
    m_diagnosis = PureToneDiagnosis(&m_left->scene().data(), &m_right->scene().data());
}

NPureToneTestChart::~NPureToneTestChart() = default;

int NPureToneTestChart::reportHeight()
{
    return ChartTopMargin + ReportChartHeight + ChartBottomMargin;
}

void NPureToneTestChart::loadSettings(bool reportMode, bool keepHeight)
{
    const bool english = AppGlobals::isEnglish();
    const PureToneChartSettings s =
        PureToneChartSettings::read(categoryIniPath('A'), reportMode, english);
    // The whole set goes in first; setPtaFreq() and setBonePtaFreq() below write their two masks
    // into it once more while passing them to the charts.
    m_diagnosis.setSettings(s.diagnosis);

    if (reportMode) {
        // The height is fixed unless the stretching setting is 1 or the caller asks to keep it.
        // Outside report mode the heights are not touched at all.
        const bool fixed = s.stretching != 1 && !keepHeight;
        for (NAudiogram *chart : {m_left, m_right}) {
            if (fixed) {
                chart->setFixedHeight(ReportChartHeight);
            } else {
                // setFixedHeight() sets both the minimum and the maximum, so both are undone here;
                // otherwise a chart once fixed would stay at 626 pixels.
                chart->setMinimumHeight(0);
                chart->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        }
    }

    // Refreshing is held back while the settings arrive one by one, and is switched on again
    // before the two updates at the end. An early return in between would leave the charts
    // switched off.
    setRefreshEnabled(false);
    setDamageLevelShow(s.damageLevel);
    setBananaLineShow(s.bananaLine);
    setLetterShow(s.letter);
    setReverse(s.reverse);
    setTableShow(s.tableDisp);
    setAgeChartShift(s.ageChartShift);
    setAgeTableShift(s.ageTableShift);
    setTableHeadShow(s.tableHead);
    setHighFreq(s.highFreq);
    setTestFreq(s.testFreq);
    setPtaFreq(s.diagnosis.ptaFreq);
    setBonePtaFreq(s.diagnosis.bonePtaFreq);
    setRefreshEnabled(true);
    m_left->update();
    m_right->update();
}

// Takes the setter as a pointer to member and calls it on both charts, so the two ears cannot
// drift apart in their settings.
void NPureToneTestChart::forEachChart(void (NAudiogram::*setter)(bool), bool on)
{
    (m_left->*setter)(on);
    (m_right->*setter)(on);
}

// The same for setters that take a frequency mask; the parameter type of the setter picks the
// overload.
void NPureToneTestChart::forEachChart(void (NAudiogram::*setter)(const QString &),
                                      const QString &mask)
{
    (m_left->*setter)(mask);
    (m_right->*setter)(mask);
}

void NPureToneTestChart::setAgeSex(int age, bool isMale)
{
    m_left->setAgeSex(age, isMale);
    m_right->setAgeSex(age, isMale);
}

void NPureToneTestChart::setRefreshEnabled(bool on)
{
    forEachChart(&NAudiogram::setRefreshEnabled, on);
}

void NPureToneTestChart::setDeviceLive(bool on)
{
    forEachChart(&NAudiogram::setDeviceLive, on);
}

void NPureToneTestChart::setHighFreq(bool on)
{
    forEachChart(&NAudiogram::setHighFreq, on);
}

void NPureToneTestChart::setDamageLevelShow(bool on)
{
    forEachChart(&NAudiogram::setDamageLevelShow, on);
}

void NPureToneTestChart::setBananaLineShow(bool on)
{
    forEachChart(&NAudiogram::setBananaLineShow, on);
}

void NPureToneTestChart::setLetterShow(bool on)
{
    forEachChart(&NAudiogram::setLetterShow, on);
}

void NPureToneTestChart::setTableShow(bool on)
{
    forEachChart(&NAudiogram::setTableShow, on);
}

void NPureToneTestChart::setTableHeadShow(bool on)
{
    forEachChart(&NAudiogram::setTableHeadShow, on);
}

void NPureToneTestChart::setAgeChartShift(bool on)
{
    forEachChart(&NAudiogram::setAgeChartShift, on);
}

void NPureToneTestChart::setAgeTableShift(bool on)
{
    forEachChart(&NAudiogram::setAgeTableShift, on);
}

void NPureToneTestChart::setTestFreq(const QString &mask)
{
    forEachChart(&NAudiogram::setTestFreq, mask);
}

// The mask lives in the diagnosis and in both charts, and all have to agree or the text would
// average other frequencies than the charts use. The settings are copied, changed and set back
// whole so that the other fields survive.
void NPureToneTestChart::setPtaFreq(const QString &mask)
{
    PureToneDiagnosisSettings s = m_diagnosis.settings();
    s.ptaFreq = mask;
    m_diagnosis.setSettings(s);
    forEachChart(&NAudiogram::setPtaFreq, mask);
}

// Works like setPtaFreq() on a separate field, so bone conduction can be averaged over other
// frequencies than air.
void NPureToneTestChart::setBonePtaFreq(const QString &mask)
{
    PureToneDiagnosisSettings s = m_diagnosis.settings();
    s.bonePtaFreq = mask;
    m_diagnosis.setSettings(s);
    forEachChart(&NAudiogram::setBonePtaFreq, mask);
}

void NPureToneTestChart::clearAll()
{
    m_left->clearAll();
    m_right->clearAll();
    // No hint is left, so nothing may go on blinking.
    updateBlink(true, true);
}

// The blink state is not looked at here, so a caller that may follow a live test runs clearAll()
// first, as setDemoData() does.
void NPureToneTestChart::setData(const QString &leftText, const QString &rightText)
{
    m_left->setDataText(leftText);
    m_right->setDataText(rightText);
}

QString NPureToneTestChart::leftDataText() const
{
    return m_left->dataText();
}

QString NPureToneTestChart::rightDataText() const
{
    return m_right->dataText();
}

// Writes to the chosen ear alone. The opposite ear is not compared and the blink is not updated,
// unlike in manualPress() and setDeviceData().
void NPureToneTestChart::setPoint(bool isLeft, int row, int freqIndex, int value, int flag)
{
    (isLeft ? m_left : m_right)->setPoint(row, freqIndex, value, flag);
}

// A place without a point reads as EmptyLevel, which a caller has to rule out before using the
// result as a level, as manualPress() does.
int NPureToneTestChart::value(bool isLeft, int row, int freqIndex) const
{
    return (isLeft ? m_left : m_right)->value(row, freqIndex, false);
}

int NPureToneTestChart::flag(bool isLeft, int row, int freqIndex) const
{
    return (isLeft ? m_left : m_right)->flag(row, freqIndex);
}

// Both ears must be empty for a yes here, while for the questions about single rows below one ear
// with a point is enough.
bool NPureToneTestChart::isEmpty() const
{
    return m_left->isEmpty() && m_right->isEmpty();
}

bool NPureToneTestChart::hasAirData() const
{
    return m_left->hasAirPoints() || m_right->hasAirPoints();
}

bool NPureToneTestChart::hasBoneData() const
{
    return m_left->hasBonePoints() || m_right->hasBonePoints();
}

bool NPureToneTestChart::hasSoundFieldData() const
{
    return m_left->hasSoundFieldPoints() || m_right->hasSoundFieldPoints();
}

bool NPureToneTestChart::hasMclData() const
{
    return m_left->hasMclPoints() || m_right->hasMclPoints();
}

bool NPureToneTestChart::hasUclData() const
{
    return m_left->hasUclPoints() || m_right->hasUclPoints();
}

QString NPureToneTestChart::auxiliaryDiagnosisText()
{
    // The left chart answers for both, since the age settings are passed to the two charts alike.
    return m_diagnosis.auxiliaryDiagnosisText(m_left->ageShiftOn(), AppGlobals::language);
}

QString NPureToneTestChart::airAverageText(bool corrected) const
{
    return m_diagnosis.airAverageText(corrected);
}

QString NPureToneTestChart::boneAverageText() const
{
    return m_diagnosis.boneAverageText();
}

QString NPureToneTestChart::gradeText(int pta) const
{
    return m_diagnosis.gradeText(pta);
}

QString NPureToneTestChart::noiseItemsText()
{
    return m_diagnosis.noiseItemsText();
}

void NPureToneTestChart::computeHighFreqAverages()
{
    m_diagnosis.computeHighFreqAverages();
}

void NPureToneTestChart::computeSpeechFreqAverages()
{
    m_diagnosis.computeSpeechFreqAverages();
}

QString NPureToneTestChart::bhftaText() const
{
    return m_diagnosis.bhftaText();
}

QString NPureToneTestChart::bsftaText() const
{
    return m_diagnosis.bsftaText();
}

QString NPureToneTestChart::hfaText(bool isLeft) const
{
    return m_diagnosis.hfaText(isLeft);
}

QString NPureToneTestChart::sfaText(bool isLeft) const
{
    return m_diagnosis.sfaText(isLeft);
}

QString NPureToneTestChart::mtwvText(bool isLeft) const
{
    return m_diagnosis.mtwvText(isLeft);
}

const PureToneDiagnosisSettings &NPureToneTestChart::diagnosisSettings() const
{
    return m_diagnosis.settings();
}

// The usual order has the right ear in column 1 and the left in column 3, as seen when facing the
// subject; reverse swaps them. Both leave the grid before either goes back, and repeating a call
// with the same value ends in the same layout.
void NPureToneTestChart::setReverse(bool reverse)
{
    m_innerGrid->removeWidget(m_left);
    m_innerGrid->removeWidget(m_right);
    m_innerGrid->addWidget(m_left, 0, reverse ? 1 : 3);
    m_innerGrid->addWidget(m_right, 0, reverse ? 3 : 1);
}

void NPureToneTestChart::setDemoData()
{
    setAgeSex(40, true);
    clearAll();
    QString left;
    QString right;
    // The sample has the form of a stored test and takes the same way into the charts. The entry
    // 1,2,5,1 reads as row 1, column 2, level 5, flag 1.
    splitPureToneTestData(QString::fromUtf8(DemoTestData), &left, &right);
    setData(left, right);
    update();
    m_left->update();
    m_right->update();
}

// Hands one status to both audiograms, together with the opposite ear's bone level where a masking
// hint may depend on it.
void NPureToneTestChart::setDeviceData(const AudiometerDataInfo &info, bool updateCursor)
{
    const int i = freqIndexOf(info.freqHz);
    // EmptyLevel stands for no known bone level on the opposite side and stays in place whenever
    // the test below fails.
    int contraForLeft = EmptyLevel;
    int contraForRight = EmptyLevel;
    // Only an air status without masking is compared with the other ear. A frequency without a
    // column gives a negative index, which must not be used to look up a value.
    if (info.mode == RowAir && info.maskDb == NoMaskingDb && i >= 0) {
        // Crosswise on purpose: the left chart gets the right ear's bone level and the other way
        // round. Both are read before either chart takes the status.
        contraForLeft = m_right->value(RowBone, i, false);
        contraForRight = m_left->value(RowBone, i, false);
    }
    // Both charts see the status, whichever ear it belongs to, and each answer decides whether
    // that ear's hints are searched again below.
    const bool changedLeft = m_left->setDeviceData(info, contraForLeft, updateCursor);
    const bool changedRight = m_right->setDeviceData(info, contraForRight, updateCursor);
    // Speech reports go to the speech chart; they never touch the blink.
    if (info.mode != 2)
        updateBlink(changedLeft, changedRight);
}

// A false argument keeps the remembered answer for that ear, so the hints are searched only where
// they may have changed. Passing false after a change would leave the blink out of step with the
// hints.
void NPureToneTestChart::updateBlink(bool checkLeft, bool checkRight)
{
    if (checkLeft)
        m_blinkLeft = m_left->anyMaskHint();
    if (checkRight)
        m_blinkRight = m_right->anyMaskHint();
    // One timer serves both ears and runs as long as either has a hint. It is not started again
    // while active, since each start() would begin the 500 ms anew and frequent changes could hold
    // the blink back.
    if (m_blinkLeft || m_blinkRight) {
        if (!m_blinkTimer.isActive())
            m_blinkTimer.start(500);
    } else if (m_blinkTimer.isActive()) {
        m_blinkTimer.stop();
    }
}

void NPureToneTestChart::onTimeout()
{
    if (m_blinkLeft)
        m_left->setBlinkPhase(m_blinkPhase);
    if (m_blinkRight)
        m_right->setBlinkPhase(m_blinkPhase);
    // Flipped once per tick after both ears have had the same phase, so they blink in step; two
    // ticks of 500 ms make a full cycle of one second.
    m_blinkPhase = !m_blinkPhase;
}

void NPureToneTestChart::setManualInput(bool on)
{
    m_manualInput = on;
    for (NAudiogram *chart : {m_left, m_right}) {
        // With tracking on, move events arrive without a pressed button, which the hover text
        // needs.
        chart->setAttribute(Qt::WA_MouseTracking, on);
        // Switching on twice does no harm: Qt keeps a filter object only once per watched object,
        // so a click is not handled twice.
        if (on)
            chart->installEventFilter(this);
        else
            chart->removeEventFilter(this);
    }
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Only remembered here; manualPress() places points of this row and flag, and manualDoubleClick()
// removes points of this row, until the next call.
void NPureToneTestChart::setManualPointKind(int row, int flag)
{
    m_manualRow = row;
    m_manualFlag = flag;
}

bool NPureToneTestChart::eventFilter(QObject *watched, QEvent *event)
{
    // Null for any other watched object, whose events go straight to the base class.
    NAudiogram *chart = watched == m_left ? m_left : watched == m_right ? m_right : nullptr;
    if (chart) {
        switch (event->type()) {
        case QEvent::Enter:
            emit signal_mouseEnter(chart == m_left);
            break;
        case QEvent::Leave:
            emit signal_mouseLeave();
            break;
        case QEvent::MouseMove: {
            QString freqText;
            QString dbText;
            const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
            const int hit = chart->hoverText(pos, &freqText, &dbText);
            // No readable place under the mouse is reported like leaving the chart, so the host
            // hides its label. A hit of 1 asks for new text; any other hit only lets the label
            // move along.
            if (hit == -1)
                emit signal_mouseLeave();
            else
                emit signal_mouseUpdateFreqDb(hit == 1, freqText, dbText);
            break;
        }
        case QEvent::MouseButtonPress:
            manualPress(chart, static_cast<QMouseEvent *>(event)->localPos().toPoint());
            break;
        // Qt delivers an ordinary press before the double click, so manualPress() has already run
        // at this spot when the removal comes.
        case QEvent::MouseButtonDblClick:
            manualDoubleClick(chart, static_cast<QMouseEvent *>(event)->localPos().toPoint());
            break;
        default:
            break;
        }
    }
    // The base class does not consume the event, so the audiogram still receives it after the
    // handling above.
    return QFrame::eventFilter(watched, event);
}

// Places the chosen kind of point, then judges the one masking hint it can affect: an air point
// its own, a bone point that of the other ear's air point in the same column.
void NPureToneTestChart::manualPress(NAudiogram *watched, QPoint pos)
{
    int i = -1;
    int level = 0;
    // A click that places no point ends here, with no hint touched and no signal sent. On success
    // i and level hold the column and level of the new point.
    if (!watched->placePointAt(pos, m_manualRow, m_manualFlag, &i, &level))
        return;
    NAudiogram *other = watched == m_left ? m_right : m_left;
    bool checkWatched = false;
    bool checkOther = false;
    if (m_manualRow == RowAir) {
        const int contraBone = other->value(RowBone, i, false);
        const bool masked = isPointMasked(m_manualFlag);
        // Without the other ear's bone threshold the hint cannot be judged.
        if (masked || contraBone != EmptyLevel) {
            // A masked point always comes out as no hint, even without a bone level, so entering
            // it clears an earlier hint. An unmasked air level of 60 against an opposite bone
            // level of 10 is judged as needsMasking(60, 10).
            const bool hint = !masked && needsMasking(level, contraBone);
            if (hint != watched->maskHint(i)) {
                watched->setMaskHint(i, hint);
                checkWatched = true;
            }
        }
    } else if (m_manualRow == RowBone) {
        // The roles are turned round here: the new level is the bone threshold and the air level
        // comes from the other chart, but air is still the first argument of needsMasking().
        const int otherAir = other->value(RowAir, i, false);
        // Without an air point over there, or with a flag of 2 or more on it, the other ear's hint
        // stays as it is.
        if (other->flag(RowAir, i) < 2 && otherAir != EmptyLevel) {
            const bool hint = needsMasking(otherAir, level);
            if (hint != other->maskHint(i)) {
                other->setMaskHint(i, hint);
                // The other chart is redrawn only when its hint has changed; the clicked one is
                // redrawn below in any case because of its new point.
                other->refreshPoints();
                other->update();
                checkOther = true;
            }
        }
    }
    watched->refreshPoints();
    watched->update();
    const bool watchedIsLeft = watched == m_left;
    // updateBlink() takes left before right, so the pair is swapped for a click on the right
    // chart. An air point there that changes its hint gives (false, true), and only the right ear
    // is searched again.
    updateBlink(watchedIsLeft ? checkWatched : checkOther,
                watchedIsLeft ? checkOther : checkWatched);
    emit signal_updateAuxiliaryDiagnosis(auxiliaryDiagnosisText());
}

void NPureToneTestChart::manualDoubleClick(NAudiogram *watched, QPoint pos)
{
    // The row limits the removal to the kind of point now selected, so the operator must choose
    // the conduction before removing a point.
    watched->removePointAt(pos, m_manualRow);
    // A removed air point takes its masking hint with it.
    if (m_manualRow == RowAir)
        updateBlink(watched == m_left, watched == m_right);
    emit signal_updateAuxiliaryDiagnosis(auxiliaryDiagnosisText());
}
