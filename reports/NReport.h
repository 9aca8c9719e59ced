#pragma once

#include <QFont>
#include <QFrame>
#include <QRect>

class NAudiometerReportInfo;
class NOAEReportInfo;
class NOAEViewChart;
class NONIDReportChart;
class NONIDReportInfo;
class NPureToneTestChart;
class NReportHead;
class NReportInfoBase;
class NReportSubject;
class SubjectInfo;
class TestInfo;

// The report page of one stored test: head, subject block, chart and
// information block stacked on 1050 x 1485 pixels (A4 at 5 pixels per
// millimetre). It is never shown: callers build it without a parent, fill
// it, grab (0, 0, 1050, 1485) and destroy it.
class NReport : public QFrame {
    Q_OBJECT

public:
    static constexpr int PageWidth = 1050;
    static constexpr int PageHeight = 1485;

    NReport(char category, bool demo, int subType, QWidget *parent = nullptr);
    ~NReport() override;

    void setReportData(const SubjectInfo &subject, const TestInfo &test);

    QRect headGeometry() const;
    QRect subjectGeometry() const;
    QRect chartGeometry() const;
    QRect infoGeometry() const;
    void layoutPage();

    // The height a page of the kind leaves its head beside a subject block,
    // a whole chart (a noise-deafness chart of three tests) and a one-line
    // diagnosis (below 0: no bound); the head editor shows its head as such
    // a page cuts it.
    static int headRoom(char category, int subType);

    char category() const { return m_category; }
    int subType() const { return m_subType; }
    NReportHead *head() const { return m_head; }
    NReportSubject *subjectBlock() const { return m_subject; }
    NReportInfoBase *infoBlock() const;
    QWidget *chart() const;
    NPureToneTestChart *pureToneChart() const { return m_pureToneChart; }

private:
    void buildPureTone(bool demo);
    void buildOnid(bool demo);
    void buildOae(bool demo);
    void fitParts(NReportInfoBase *info);
    void fitSubject(NReportInfoBase *info);
    void fitResultLines(NReportInfoBase *info, int height);
    void fitFoot(NReportInfoBase *info, int headLeast);
    // The foot's font is never drawn smaller than this to keep the chart.
    static constexpr int MinFootPointSize = 6;
    // The foot's font as its settings give it, while the page draws it
    // smaller.
    QFont m_footFontAsSet;
    bool m_footFontDrawnSmaller = false;
    int chartRoom(int headLeast, int infoLeast) const;
    int toldChartRoom(int headLeast, int infoLeast) const;
    void placeParts(NReportInfoBase *info);

    NReportHead *m_head = nullptr;
    NReportSubject *m_subject = nullptr;
    NONIDReportChart *m_onidChart = nullptr;
    NPureToneTestChart *m_pureToneChart = nullptr;
    NAudiometerReportInfo *m_pureToneInfo = nullptr;
    NONIDReportInfo *m_onidInfo = nullptr;
    NOAEViewChart *m_oaeChart = nullptr;
    NOAEReportInfo *m_oaeInfo = nullptr;
    int m_headHeight = 0;
    char m_category;
    int m_subType;
};
