/*
 * Passes requests for the chart on to the scene and decides when the widget is painted again.
 * Calls that may rebuild shapes go through sized(), which first gives the scene the widget's
 * current size, while plain queries go to m_scene directly. Many setters end in
 * repaintIfRefreshing(), which does nothing while refreshing is off, so a caller can change
 * several settings and have them painted together. Some calls update at once, and others leave the
 * repaint to the caller.
 */
#include "audiometry/NAudiogram.h"

#include <QPainter>

NAudiogram::NAudiogram(QWidget *parent) : QFrame(parent)
{
    // m_scene is constructed before this body runs, so its font can already be read.
    setFont(m_scene.regularFont());
}

NAudiogram::~NAudiogram() = default;

AudiogramScene &NAudiogram::sized()
{
    m_scene.setSize(size());
    return m_scene;
}

void NAudiogram::repaintIfRefreshing()
{
    // update() only queues a paint event, so several setters in a row normally cost one repaint.
    if (m_scene.refreshEnabled())
        update();
}

void NAudiogram::setLeftEar(bool isLeft)
{
    m_scene.setLeftEar(isLeft);
    repaintIfRefreshing();
}

// Requests no repaint, so a caller that changes the age or sex of a visible chart has to trigger
// one.
void NAudiogram::setAgeSex(int age, bool isMale)
{
    m_scene.data().setAgeSex(age, isMale);
}

void NAudiogram::setPtaFreq(const QString &mask)
{
    // The repaint depends on the scene's answer as well as on the refresh switch.
    if (sized().setPtaFreq(mask))
        repaintIfRefreshing();
}

void NAudiogram::setBonePtaFreq(const QString &mask)
{
    m_scene.setBonePtaFreq(mask);
}

void NAudiogram::setTestFreq(const QString &mask)
{
    sized().setTestFreq(mask);
    repaintIfRefreshing();
}

void NAudiogram::setTableShow(bool on)
{
    sized().setTableShow(on);
    repaintIfRefreshing();
}

void NAudiogram::setTableHeadShow(bool on)
{
    sized().setTableHeadShow(on);
    repaintIfRefreshing();
}

void NAudiogram::setAgeChartShift(bool on)
{
    sized().setAgeChartShift(on);
    repaintIfRefreshing();
}

void NAudiogram::setAgeTableShift(bool on)
{
    sized().setAgeTableShift(on);
    repaintIfRefreshing();
}

void NAudiogram::setBananaLineShow(bool on)
{
    sized().setBananaLineShow(on);
    repaintIfRefreshing();
}

void NAudiogram::setDamageLevelShow(bool on)
{
    sized().setDamageLevelShow(on);
    repaintIfRefreshing();
}

void NAudiogram::setLetterShow(bool on)
{
    sized().setLetterShow(on);
    repaintIfRefreshing();
}

void NAudiogram::setHighFreq(bool on)
{
    sized().setHighFreq(on);
    repaintIfRefreshing();
}

void NAudiogram::setRefreshEnabled(bool on)
{
    sized().setRefreshEnabled(on);
    // Setters called while refreshing was off requested no repaint; this one makes up for them.
    if (on)
        update();
}

void NAudiogram::setDeviceLive(bool on)
{
    m_scene.setDeviceLive(on);
    // Unlike the settings above, the live state and the blink phase are repainted even while
    // refreshing is off.
    update();
}

void NAudiogram::setBlinkPhase(bool on)
{
    m_scene.setBlinkPhase(on);
    update();
}

int NAudiogram::value(int row, int freqIndex, bool corrected) const
{
    return m_scene.data().value(row, freqIndex, corrected);
}

int NAudiogram::flag(int row, int freqIndex) const
{
    return m_scene.data().flag(row, freqIndex);
}

int NAudiogram::plottedValue(int row, int freqIndex) const
{
    return m_scene.data().plottedValue(row, freqIndex);
}

bool NAudiogram::maskHint(int freqIndex) const
{
    return m_scene.data().maskHint(freqIndex);
}

bool NAudiogram::anyMaskHint() const
{
    return m_scene.data().anyMaskHint();
}

bool NAudiogram::ageShiftOn() const
{
    return m_scene.ageShiftOn();
}

bool NAudiogram::isEmpty() const
{
    return m_scene.data().isEmpty();
}

bool NAudiogram::hasAirPoints() const
{
    return m_scene.data().hasRowPoints(RowAir);
}

bool NAudiogram::hasBonePoints() const
{
    return m_scene.data().hasRowPoints(RowBone);
}

bool NAudiogram::hasSoundFieldPoints() const
{
    return m_scene.data().hasRowPoints(RowSoundField);
}

bool NAudiogram::hasMclPoints() const
{
    return m_scene.data().hasRowPoints(RowMcl);
}

bool NAudiogram::hasUclPoints() const
{
    return m_scene.data().hasRowPoints(RowUcl);
}

int NAudiogram::airPta(bool corrected) const
{
    return m_scene.airPta(corrected);
}

int NAudiogram::bonePta() const
{
    return m_scene.bonePta();
}

QString NAudiogram::dataText() const
{
    return m_scene.data().dataText();
}

void NAudiogram::setMaskHint(int freqIndex, bool on)
{
    m_scene.setMaskHint(freqIndex, on);
}

void NAudiogram::setPoint(int row, int freqIndex, int value, int flag)
{
    sized().setPoint(row, freqIndex, value, flag);
    // A single point is also painted regardless of the refresh switch, so setting many points
    // queues an update for each.
    update();
}

// Takes the same report as setDeviceData, but requests no repaint and passes no result back.
void NAudiogram::storeDeviceValue(const AudiometerDataInfo &report, int contraValue)
{
    sized().storeDeviceValue(report, contraValue);
}

bool NAudiogram::setDeviceData(const AudiometerDataInfo &report, int contraValue, bool updateCursor)
{
    const bool changed = sized().setDeviceData(report, contraValue, updateCursor);
    repaintIfRefreshing();
    return changed;
}

// The moved cursor appears with the next paint, which the caller has to request.
void NAudiogram::placeCursor(const AudiometerDataInfo &report)
{
    sized().placeCursor(report);
}

void NAudiogram::clearAll()
{
    sized().clearAll();
    repaintIfRefreshing();
}

// Goes straight to the data; no rebuild or repaint is requested here.
void NAudiogram::clearTables()
{
    m_scene.data().clearTables();
}

void NAudiogram::setDataText(const QString &text)
{
    sized().setDataText(text);
    repaintIfRefreshing();
}

void NAudiogram::rebuild()
{
    sized().rebuild();
}

void NAudiogram::refreshPoints()
{
    sized().buildPoints();
}

void NAudiogram::updateTableCell(int row, int freqIndex, int newValue, int oldValue)
{
    sized().updateTableCell(row, freqIndex, newValue, oldValue);
}

QPointF NAudiogram::pointPos(int freqIndex, int level) const
{
    return m_scene.pointPos(freqIndex, level);
}

QPointF NAudiogram::clipToMark(QPointF from, QPointF to) const
{
    return m_scene.clipToMark(from, to);
}

// A const query cannot call sized(), so pos is measured against the size the scene was last given.
int NAudiogram::hitTest(QPoint pos, int *column, int *halfStep) const
{
    return m_scene.hitTest(pos, column, halfStep);
}

int NAudiogram::hoverText(QPoint pos, QString *freqText, QString *dbText) const
{
    return m_scene.hoverText(pos, freqText, dbText);
}

// The caller has to request the repaint, while removePointAt does so itself when the scene reports
// a removal.
bool NAudiogram::placePointAt(QPoint pos, int row, int flag, int *freqIndex, int *level)
{
    return sized().placePointAt(pos, row, flag, freqIndex, level);
}

void NAudiogram::removePointAt(QPoint pos, int row)
{
    if (sized().removePointAt(pos, row))
        update();
}

void NAudiogram::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own, since Qt
        // allows only one active painter on a device. The frame is drawn last and so lies over the
        // chart.
        QPainter painter(this);
        m_scene.paint(&painter);
    }
    QFrame::paintEvent(event);
}

void NAudiogram::resizeEvent(QResizeEvent *event)
{
    // With refreshing off the new size is not lost: the next call through sized() hands it over.
    if (m_scene.refreshEnabled())
        rebuild();
    QFrame::resizeEvent(event);
}

void NAudiogram::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The size may have changed while refreshing was off or the widget was hidden, so the shapes
    // are built again for the size it is shown at.
    if (m_scene.refreshEnabled())
        rebuild();
}
