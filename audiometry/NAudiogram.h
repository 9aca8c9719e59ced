/*
 * Puts one AudiogramScene on the screen as a Qt widget. Settings, points and device reports go in
 * through the setters, paintEvent draws the result, and the const methods read values and
 * positions back from the same scene. Resizing and showing rebuild the geometry while refreshing
 * is on. A caller with many changes can turn refreshing off first and on again at the end.
 */
#pragma once

#include "audiometry/AudiogramScene.h"

#include <QFrame>

// The audiogram of one ear. The points, geometry and shapes live in an
// AudiogramScene; this widget forwards to it, paints it and repaints when
// something visible changed.
class NAudiogram : public QFrame {
    Q_OBJECT

public:
    explicit NAudiogram(QWidget *parent = nullptr);
    ~NAudiogram() override;

    // Read-only, so changes have to go through this widget, which supplies the size and the
    // repaint. The reference is valid only while the widget lives.
    const AudiogramScene &scene() const { return m_scene; }

    void setLeftEar(bool isLeft);
    bool isLeftEar() const { return m_scene.isLeft(); }
    void setAgeSex(int age, bool isMale);
    void setPtaFreq(const QString &mask);
    void setBonePtaFreq(const QString &mask);
    void setTestFreq(const QString &mask);
    void setTableShow(bool on);
    void setTableHeadShow(bool on);
    void setAgeChartShift(bool on);
    void setAgeTableShift(bool on);
    void setBananaLineShow(bool on);
    void setDamageLevelShow(bool on);
    void setLetterShow(bool on);
    void setHighFreq(bool on);
    void setRefreshEnabled(bool on);
    void setDeviceLive(bool on);
    void setBlinkPhase(bool on);

    int value(int row, int freqIndex, bool corrected = false) const;
    int flag(int row, int freqIndex) const;
    int plottedValue(int row, int freqIndex) const;
    bool maskHint(int freqIndex) const;
    bool anyMaskHint() const;
    bool ageShiftOn() const;
    bool isEmpty() const;
    bool hasAirPoints() const;
    bool hasBonePoints() const;
    bool hasSoundFieldPoints() const;
    bool hasMclPoints() const;
    bool hasUclPoints() const;
    int airPta(bool corrected) const;
    int bonePta() const;
    QString dataText() const;

    void setMaskHint(int freqIndex, bool on);
    void setPoint(int row, int freqIndex, int value, int flag);
    void storeDeviceValue(const AudiometerDataInfo &report, int contraValue);
    bool setDeviceData(const AudiometerDataInfo &report, int contraValue, bool updateCursor);
    void placeCursor(const AudiometerDataInfo &report);
    void clearAll();
    void clearTables();
    void setDataText(const QString &text);

    void rebuild();
    void refreshPoints();
    void updateTableCell(int row, int freqIndex, int newValue, int oldValue);
    QPointF pointPos(int freqIndex, int level) const;
    QPointF clipToMark(QPointF from, QPointF to) const;
    int hitTest(QPoint pos, int *column, int *halfStep) const;
    int hoverText(QPoint pos, QString *freqText, QString *dbText) const;
    bool placePointAt(QPoint pos, int row, int flag, int *freqIndex, int *level);
    void removePointAt(QPoint pos, int row);

protected:
    // The three handlers also call their QFrame versions, so the frame is still drawn and the base
    // class sees the events.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The scene with the widget's current size, for anything that may rebuild.
    AudiogramScene &sized();
    // For changes that may wait; call update() directly for one that must show at once.
    void repaintIfRefreshing();

    // Held by value, so it lives exactly as long as the widget.
    AudiogramScene m_scene;
};
