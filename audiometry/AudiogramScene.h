#pragma once

#include "audiometry/AudiogramData.h"
#include "audiometry/AudiogramValueTable.h"
#include "device/AudiometerDataInfo.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetricsF;
class QPainter;

// Display options of one audiogram, as the settings pages name them.
struct AudiogramOptions {
    bool tableDisp = true;
    bool tableHead = true;
    bool ageChartShift = false;
    bool ageTableShift = false;
    bool bananaLine = true;
    bool damageLevel = true;
    bool letter = false;
    bool highFreq = false;
};

// The cached shapes of one audiogram; painting only strokes and fills them.
struct AudiogramPathSet {
    QPainterPath frame;
    QPainterPath intermediateLines;
    QPainterPath highFreqLines;
    QPainterPath axisText;
    // The level axis caption, turned to run down beside the level numbers.
    QPainterPath levelCaption;
    QPainterPath degree;
    QPainterPath banana;
    QPainterPath letters;
    QPainterPath marks;
    QPainterPath dottedLines;
    QPainterPath blink;
    QPainterPath uncorrectedAir;
};

// One ear's audiogram without the widget: its points, display options,
// chart geometry for a given size, the value table, overlays, marks and
// lines, the device cursor and the mouse geometry. Everything is computed
// into paths when something changes; paint() only draws them.
class AudiogramScene {
    // The texts belong to the audiogram widget that shows this scene.
    Q_DECLARE_TR_FUNCTIONS(NAudiogram)

public:
    static constexpr double LeftMargin = 48.0;
    static constexpr double TopMargin = 20.0;

    AudiogramScene();

    AudiogramData &data() { return m_data; }
    const AudiogramData &data() const { return m_data; }
    const AudiogramOptions &options() const { return m_options; }
    const AudiogramPathSet &paths() const { return m_paths; }

    // The widget's size; takes effect at the next rebuild.
    void setSize(const QSize &size) { m_size = size; }
    QSize size() const { return m_size; }

    void setLeftEar(bool isLeft);
    bool isLeft() const { return m_isLeft; }
    QColor earColor() const;
    QColor lightEarColor() const;
    const QFont &regularFont() const { return m_regularFont; }
    const QFont &boldFont() const { return m_boldFont; }

    // Option setters; while refreshing is off they only store the option.
    void setTableShow(bool on);
    void setTableHeadShow(bool on);
    void setAgeChartShift(bool on);
    void setAgeTableShift(bool on);
    void setBananaLineShow(bool on);
    void setDamageLevelShow(bool on);
    void setLetterShow(bool on);
    void setHighFreq(bool on);
    void setRefreshEnabled(bool on);
    bool refreshEnabled() const { return m_refreshEnabled; }
    bool ageShiftOn() const { return m_options.ageChartShift || m_options.ageTableShift; }

    // Returns false when the mask was already in use.
    bool setPtaFreq(const QString &mask);
    void setBonePtaFreq(const QString &mask) { m_bonePtaFreq = mask; }
    void setTestFreq(const QString &mask);
    QString ptaFreq() const { return m_ptaFreq; }
    QString bonePtaFreq() const { return m_bonePtaFreq; }
    QString testFreq() const { return m_testFreqText; }
    int airPta(bool corrected) const { return m_data.average(RowAir, m_ptaFreq, corrected); }
    int bonePta() const { return m_data.average(RowBone, m_bonePtaFreq, false); }

    // Cell changes keep the table and the marks in step at once.
    void setPoint(int row, int freqIndex, int value, int flag);
    void storeDeviceValue(const AudiometerDataInfo &report, int contraValue);
    bool setDeviceData(const AudiometerDataInfo &report, int contraValue, bool updateCursor);
    void placeCursor(const AudiometerDataInfo &report);
    void clearAll();
    void setDataText(const QString &text);
    void setMaskHint(int freqIndex, bool on) { m_data.setMaskHint(freqIndex, on); }

    void setDeviceLive(bool on) { m_deviceLive = on; }
    bool deviceLive() const { return m_deviceLive; }
    bool cursorOnTestEar() const { return m_cursorOnTestEar; }
    QPointF cursorPos() const { return m_cursorPos; }
    void setBlinkPhase(bool on) { m_blinkPhase = on; }
    bool blinkPhase() const { return m_blinkPhase; }

    // The rebuild and its parts.
    void rebuild();
    void buildFrame();
    void layoutTable();
    void fillTableCells();
    void buildPoints();
    void buildLevelCaption(double numbersLeft);
    void buildDegreeBands();
    void addDegreeLabel(int level, const QString &label);
    void buildBanana();
    void buildLetters();
    void addLetter(double x, double baseline, const QFontMetricsF &metrics, const QString &letter);
    void updateTableCell(int row, int freqIndex, int newValue, int oldValue);

    QPointF pointPos(int freqIndex, int level) const;
    QPointF clipToMark(QPointF from, QPointF to) const;

    // Mouse geometry: 1 on a grid point, 0 inside the plot but on no
    // frequency, -1 outside the plot.
    int hitTest(QPoint pos, int *column, int *halfStep) const;
    int hoverText(QPoint pos, QString *freqText, QString *dbText) const;
    bool placePointAt(QPoint pos, int row, int flag, int *freqIndex, int *level);
    bool removePointAt(QPoint pos, int row);

    void paint(QPainter *painter) const;

    // Geometry, for the owner and for checks.
    double xStep() const { return m_xStep; }
    double yStep() const { return m_yStep; }
    double markSize() const { return m_markSize; }
    double plotWidth() const { return m_xStep * columnCount(); }
    double plotHeight() const { return m_yStep * 15; }
    double levelY(double level) const { return TopMargin + (level + 20) / 10 * m_yStep; }
    double columnX(double column) const { return LeftMargin + column * m_xStep; }
    const AudiogramValueTable &table() const { return m_table; }

    static int freqColumn(int freqIndex);
    static bool isDegreePreset(const QString &mask);

private:
    int columnCount() const { return m_options.highFreq ? 21 : 14; }
    void relayoutTable();
    void moveCursorTo(const AudiometerDataInfo &report, bool setLive);
    void paintCursor(QPainter *painter) const;
    void paintBadge(QPainter *painter) const;

    AudiogramData m_data;
    AudiogramOptions m_options;
    AudiogramPathSet m_paths;
    QSize m_size;
    bool m_isLeft = true;
    bool m_refreshEnabled = false;
    QString m_ptaFreq;
    QString m_bonePtaFreq;
    QString m_testFreqText;

    QFont m_regularFont;
    QFont m_boldFont;

    double m_xStep = 0;
    double m_yStep = 0;
    double m_markSize = 0;
    bool m_frameBuilt = false;

    AudiogramValueTable m_table;

    AudiometerDataInfo m_cursorData;
    bool m_deviceLive = false;
    bool m_cursorOnTestEar = false;
    QPointF m_cursorPos;
    bool m_blinkPhase = true;
};
