#include "reports/NReport.h"

#include "audiometry/NONIDReportChart.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "device/OAEDataInfo.h"
#include "oae/NOAEViewChart.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NOAEReportInfo.h"
#include "reports/NONIDReportInfo.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"
#include "reports/ReportSettings.h"

namespace {

// The fewest tests a noise-deafness evaluation takes.
constexpr int EvaluatedTests = 3;

} // namespace

NReport::NReport(char category, bool demo, int subType, QWidget *parent)
    : QFrame(parent), m_category(category), m_subType(subType)
{
    // Every block reads its settings from the category's file: read it once.
    const SettingsReadScope readOnce;
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_head = new NReportHead(category, subType, this);
    m_subject = new NReportSubject(category, subType, this);
    if (category == 'A' && subType == 0)
        buildPureTone(demo);
    else if (category == 'A' && subType == 1)
        buildOnid(demo);
    else if (category == 'C')
        buildOae(demo);
    resize(PageWidth, PageHeight);
    layoutPage();
}

// The parts are child widgets and go with the frame.
NReport::~NReport() = default;

void NReport::buildPureTone(bool demo)
{
    m_pureToneChart = new NPureToneTestChart(this);
    m_pureToneInfo = new NAudiometerReportInfo(this);
    m_pureToneChart->loadSettings(true, false);
    if (demo) {
        m_pureToneChart->setDemoData();
        m_pureToneInfo->setDemoData();
    }
}

void NReport::buildOnid(bool demo)
{
    m_onidChart = new NONIDReportChart(this);
    m_onidInfo = new NONIDReportInfo(this);
    if (demo) {
        m_onidChart->setDemoData();
        m_onidInfo->setDemoData();
    }
}

void NReport::buildOae(bool demo)
{
    m_oaeChart = new NOAEViewChart(this);
    m_oaeChart->setReportStyle(true, true);
    m_oaeInfo = new NOAEReportInfo(this);
    if (demo) {
        m_oaeChart->setDemoData();
        m_oaeInfo->setDemoData();
    }
}

NReportInfoBase *NReport::infoBlock() const
{
    if (m_pureToneInfo)
        return m_pureToneInfo;
    if (m_onidInfo)
        return m_onidInfo;
    return m_oaeInfo;
}

QWidget *NReport::chart() const
{
    if (m_pureToneChart)
        return m_pureToneChart;
    if (m_onidChart)
        return m_onidChart;
    if (m_oaeChart)
        return m_oaeChart;
    return nullptr;
}

void NReport::layoutPage()
{
    NReportInfoBase *info = infoBlock();
    if (info && chart())
        fitParts(info);
    placeParts(info);
}

void NReport::placeParts(NReportInfoBase *info)
{
    m_headHeight = m_head->headHeight();
    m_head->resize(PageWidth, m_headHeight);
    m_subject->setGeometry(0, m_headHeight, PageWidth, m_subject->heightToPrint());
    if (!info)
        return;
    const int top = m_subject->y() + m_subject->height();
    const int infoHeight = info->contentHeight();
    if (QWidget *c = chart())
        c->setGeometry(0, top, PageWidth, qMax(0, PageHeight - infoHeight - top));
    info->setGeometry(0, PageHeight - infoHeight, PageWidth, infoHeight);
}

// The height the chart keeps: the audiograms or the OAE graphs with their
// whole scale and table. The noise-deafness chart keeps every record's table
// and the combined result as far as the page holds them beside the head
// given as headLeast and one diagnosis line; past that it hides the last
// records, as it does on any page, but always shows the first and the
// combined result.
int NReport::chartRoom(int headLeast, int infoLeast) const
{
    if (m_pureToneChart)
        return NPureToneTestChart::reportHeight();
    if (m_oaeChart)
        return NOAEViewChart::leastReportHeight();
    if (m_onidChart) {
        const int beside = PageHeight - headLeast - m_subject->heightToPrint() - infoLeast;
        const int all = m_onidChart->recordTables().size();
        return qMax(m_onidChart->heightFor(1), qMin(m_onidChart->heightFor(all), beside));
    }
    return 0;
}

// The head, the subject block and the chart keep their room. Beside a
// one-line diagnosis the head keeps the lines of its text that fit with its
// logo and picture at their size, as its editor shows and tells. Where the
// diagnosis takes the head's room, the logo and the picture are drawn
// smaller first; the kept text and the diagnosis then share what is left
// beside the smallest ones, each getting at least half of it when it needs
// that much. A page whose parts fit is left as it is.
void NReport::fitParts(NReportInfoBase *info)
{
    m_head->setHeightLimit(-1);
    m_subject->setHeightLimit(-1);
    info->setResultLineLimit(-1);
    info->setFootExtraRowLimit(-1);
    if (m_footFontDrawnSmaller) {
        info->setInfoFont(m_footFontAsSet);
        m_footFontDrawnSmaller = false;
    }
    const int headWhole = m_head->headHeight();
    // The chart's room is largest beside no head and no diagnosis: a page
    // whose parts fit even then (most pages) is left as it is without
    // laying its information block out again at one diagnosis line.
    if (headWhole + info->contentHeight()
        <= PageHeight - m_subject->heightToPrint() - chartRoom(0, 0))
        return;
    fitSubject(info);
    const int subjectHeight = m_subject->heightToPrint();
    info->setResultLineLimit(1);
    const int headLeast = qMin(m_head->heightWithoutText(), headWhole);
    fitFoot(info, headLeast);
    const int infoLeast = info->contentHeight();
    info->setResultLineLimit(-1);
    const int infoWhole = info->contentHeight();
    // The text the head editor tells of: what fits beside a one-line
    // diagnosis and the fewest records an evaluation takes. The records of a
    // longer evaluation take the room of the head's logo and picture, never
    // of that text.
    const int toldRoom = PageHeight - subjectHeight - toldChartRoom(headLeast, infoLeast) - infoLeast;
    const int headKept = qMax(headLeast, qMin(headWhole, m_head->leastHeight(toldRoom)));
    const int room = PageHeight - subjectHeight - chartRoom(headKept, infoLeast);
    if (headWhole + infoWhole <= room)
        return;

    const int ownRoom = qMax(0, room - infoLeast);
    const int textRoom = qMax(ownRoom, toldRoom);
    const int headSmallest = m_head->leastHeight(0);
    const int spare = qMax(0, ownRoom - headSmallest);
    const int textWants = m_head->leastHeight(textRoom) - headSmallest;
    const int infoWants = infoWhole - infoLeast;
    const int textGets = qMin(textWants, qMax(spare / 2, spare - infoWants));
    // The logo and the picture get what the text and the diagnosis leave;
    // a head that leaves the chart no room even without its text draws them
    // smaller, too.
    m_head->setHeightLimit(qMax(headSmallest + textGets, room - infoWhole), textRoom);
    fitResultLines(info, room - m_head->headHeight());
}

// The subject block gives way where its settings (the editor offers 72 pt,
// three times the line height and margins of 99) would take the chart's
// room beside the head at its smallest and the foot at one diagnosis line
// and its own rows: its texts are drawn smaller. An ordinary block keeps its
// size beside any head, whose pictures give way; the noise-deafness chart
// counts down to its first test and the combined result.
void NReport::fitSubject(NReportInfoBase *info)
{
    info->setResultLineLimit(1);
    info->setFootExtraRowLimit(0);
    const int infoLeast = info->contentHeight();
    info->setFootExtraRowLimit(-1);
    m_head->setHeightLimit(0);
    const int headLeast = m_head->headHeight();
    m_head->setHeightLimit(-1);
    const int room = PageHeight - headLeast - infoLeast - chartRoom(headLeast, infoLeast);
    if (m_subject->heightToPrint() > room)
        m_subject->setHeightLimit(qMax(0, room));
}

// The foot's rows beyond its own lines, and then its font, give way where
// the block at one diagnosis line would take the chart's room (a foot font
// of 28 pt and more in a hand-edited settings file).
void NReport::fitFoot(NReportInfoBase *info, int headLeast)
{
    const int subjectHeight = m_subject->heightToPrint();
    const auto fitsBeside = [&](int head) {
        const int least = info->contentHeight();
        return head + least <= PageHeight - subjectHeight - chartRoom(head, least);
    };
    const auto fits = [&] { return fitsBeside(headLeast); };
    if (fits())
        return;
    info->setFootExtraRowLimit(0);
    const int bare = info->contentHeight();
    const double lineHeight = info->lineHeight();
    const int spare = PageHeight - subjectHeight - chartRoom(headLeast, bare) - headLeast - bare;
    int extra = lineHeight > 0 && spare > 0 ? int(spare / lineHeight) : 0;
    info->setFootExtraRowLimit(extra);
    while (extra > 0 && !fits())
        info->setFootExtraRowLimit(--extra);
    // Beside a head that needs the room (its pictures are drawn smaller
    // then) the font stays; it gives way only where the block's own lines
    // would take the chart's room beside the head at its smallest.
    m_head->setHeightLimit(0);
    const int headSmallest = m_head->headHeight();
    m_head->setHeightLimit(-1);
    if (fitsBeside(headSmallest))
        return;
    // The largest size, in half points, at which those lines fit.
    QFont font = info->infoFont();
    int low = 2 * MinFootPointSize, high = int(2 * font.pointSizeF());
    if (high <= low)
        return;
    m_footFontAsSet = font;
    m_footFontDrawnSmaller = true;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        font.setPointSizeF(middle / 2.0);
        info->setInfoFont(font);
        (fitsBeside(headSmallest) ? low : high) = middle;
    }
    font.setPointSizeF(low / 2.0);
    info->setInfoFont(font);
}

// As many diagnosis lines as the height holds, at least one.
void NReport::fitResultLines(NReportInfoBase *info, int height)
{
    if (info->contentHeight() <= height)
        return;
    info->setResultLineLimit(1);
    const int least = info->contentHeight();
    const double lineHeight = info->lineHeight();
    int lines = 1;
    if (lineHeight > 0 && height > least)
        lines += int((height - least) / lineHeight);
    info->setResultLineLimit(lines);
    // Line heights are fractions, the block's height is rounded.
    while (lines > 1 && info->contentHeight() > height)
        info->setResultLineLimit(--lines);
}

int NReport::headRoom(char category, int subType)
{
    NReport page(category, true, subType, nullptr);
    NReportInfoBase *info = page.infoBlock();
    if (!info || !page.chart())
        return -1;
    info->setResultLineLimit(1);
    const int infoLeast = info->contentHeight();
    const int chart = page.toldChartRoom(page.m_head->heightWithoutText(), infoLeast);
    return qMax(0, PageHeight - page.m_subject->heightToPrint() - chart - infoLeast);
}

// The chart's room as the head editor reckons the head's: the sample
// evaluation holds more tests than most, so the room is that of three, the
// fewest an evaluation takes.
int NReport::toldChartRoom(int headLeast, int infoLeast) const
{
    const int chart = chartRoom(headLeast, infoLeast);
    return m_onidChart ? qMin(chart, m_onidChart->heightFor(EvaluatedTests)) : chart;
}

QRect NReport::headGeometry() const
{
    return m_head->geometry();
}

QRect NReport::subjectGeometry() const
{
    return m_subject->geometry();
}

QRect NReport::chartGeometry() const
{
    const QWidget *c = chart();
    return c ? c->geometry() : QRect();
}

QRect NReport::infoGeometry() const
{
    const NReportInfoBase *info = infoBlock();
    return info ? info->geometry() : QRect();
}

void NReport::setReportData(const SubjectInfo &subject, const TestInfo &test)
{
    // Ages on a report are the subject's age on the day of the test.
    const QString testDate = testDateKey(test.testDateTime);
    int years = 0;
    const QString age = calcAgeText(subject.birthday, testDate, &years);
    m_subject->setSubjectInfo(subject.subjectNum, subject.fullName(), subject.sexText, age,
                              subject.remark);

    if (m_oaeInfo) {
        m_oaeChart->setData(OAEDataInfo(test.testData), false);
        m_oaeInfo->setTestInfo(test.testNumber, test.testDateTime, test.testDevSN,
                               test.testDoctor, test.testDoctorName);
    } else if (m_onidInfo) {
        m_onidChart->setData(test.testData);
        m_onidInfo->setTestInfo(test.testNumber, test.testDateTime, test.testDevSN,
                                test.testDoctor, test.testDoctorName);
        m_onidInfo->setTestResultText(test.diagnosis);
    } else if (m_pureToneInfo) {
        // A damaged text without the ear separator still shows its left ear.
        const QStringList ears = test.testData.split(QStringLiteral("}{"));
        m_pureToneChart->setAgeSex(years, subject.isMale());
        m_pureToneChart->setData(ears.value(0), ears.value(1));
        m_pureToneInfo->setTestResultText(test.diagnosis);
        m_pureToneInfo->setTestInfo(test.testNumber, test.testDateTime, test.testDevSN,
                                    test.testDoctor, test.testDoctorName);
    }
    layoutPage();
}
