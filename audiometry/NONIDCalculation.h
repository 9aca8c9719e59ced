#pragma once

#include "audiometry/ONIDTestRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The occupational noise-induced deafness evaluation of GBZ 49-2014 over
// several pure-tone tests of one subject: checks the selection, combines the
// tests into the smallest threshold per frequency, handles mixed deafness,
// computes BHFTA, HFA, SFA and MTWV of the better ear and grades it.
// Widget-free and self-contained: the transfer workers run it in their own
// threads. Evaluate again with clear, setTests, calculate.
class NONIDCalculation : public QObject {
    Q_OBJECT

public:
    enum State { NotEvaluated = -1, NoTests = 0, SelectionFailed = 1, NotNoiseDeafness = 2 };

    explicit NONIDCalculation(QObject *parent = nullptr);

    // The records in the caller's order (the ONID page passes newest first).
    void setTests(const QList<ONIDTestRecord> &records);
    void clear();
    // True when a grade was reached.
    bool calculate();

    void setShowBHFTA(bool on) { showBHFTA = on; }
    void setShowMTWV(bool on) { showMTWV = on; }
    void setShowHFA(bool on) { showHFA = on; }
    void setShowSFA(bool on) { showSFA = on; }
    void setGradingSuggestion(bool on) { gradingSuggestion = on; }

    int state() const { return m_state; }
    bool hasTotal() const { return !m_totalTitle.isEmpty(); }
    QString totalTitle(bool suppressRemark) const;
    ONIDTestRecord totalRecord() const { return m_totalRecord; }
    QString notes() const { return m_notes; }
    QString remark() const { return m_remark; }
    QString conclusion() const { return m_conclusion; }
    QString advice() const { return m_advice; }
    QString diagnosisText() const;

    int bhfta() const { return m_bhfta; }
    int mtwvLeft() const { return m_mtwvLeft; }
    int mtwvRight() const { return m_mtwvRight; }
    double hfaLeft() const { return m_hfaLeft; }
    double hfaRight() const { return m_hfaRight; }
    double sfaLeft() const { return m_sfaLeft; }
    double sfaRight() const { return m_sfaRight; }
    QString bhftaText() const;
    QString mtwvLeftText() const;
    QString mtwvRightText() const;
    QString hfaLeftText() const;
    QString hfaRightText() const;
    QString sfaLeftText() const;
    QString sfaRightText() const;

    int testCount() const { return tests.size(); }
    QString testTimeAt(int i) const { return tests.at(i).testTime; }
    QString indexLabelAt(int i) const { return tests.at(i).indexLabel; }

private:
    void checkIntervals();
    bool selectTests();
    bool applyMixedDeafness();
    bool grade();
    int bhftaOf(int conduction) const;
    static void trackMinMax(int value, int freq, int *minRow, int *maxRow);
    bool isMixedEar(int airRow, int boneRow) const;
    bool isFlat(const int *row) const;
    double averageOf3(const int *row, bool high) const;
    static void copyRow(int *destination, const int *source);
    void resetResults();
    QString recordNote(const ONIDTestRecord &record, int freq, const QString &what) const;

    QList<ONIDTestRecord> tests;
    ONIDTestRecord m_totalRecord;
    int m_state = NotEvaluated;
    int calcValues[ONIDRowCount][ONIDFreqCount];
    int useBoneLeft = 0;
    int useBoneRight = 0;
    QString m_notes;
    QString m_remark;
    QString m_totalTitle;
    QString m_conclusion;
    QString m_advice;
    bool showBHFTA = false;
    bool showMTWV = false;
    bool showHFA = false;
    bool showSFA = false;
    bool gradingSuggestion = false;
    int m_bhfta = -100;
    double m_hfaLeft = -100;
    double m_hfaRight = -100;
    double m_sfaLeft = -100;
    double m_sfaRight = -100;
    int m_mtwvLeft = -100;
    int m_mtwvRight = -100;
};
