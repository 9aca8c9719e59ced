#include "reports/NReport.h"

#include "audiometry/NONIDReportChart.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "common/TextMarks.h"
#include "device/OAEDataInfo.h"
#include "oae/NOAEViewChart.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NOAEReportInfo.h"
#include "reports/NONIDReportInfo.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"
#include "reports/ReportSettings.h"

NReport::NReport(char category, bool demo, int subType, QWidget *parent)
    : QFrame(parent), m_category(category), m_subType(subType)
{
    // Every block reads its settings from the category's file: read it once.
    const SettingsReadScope readOnce;
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_head = new NReportHead(category, subType, this);
    m_subject = new NReportSubject(category, subType, this);
    m_headHeight = m_head->headHeight();
    m_head->resize(PageWidth, m_headHeight);
    m_subject->setGeometry(0, m_headHeight, PageWidth, m_subject->heightToPrint());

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
    if (!info)
        return;
    const int top = m_subject->y() + m_subject->height();
    const int infoHeight = info->contentHeight();
    if (QWidget *c = chart())
        c->setGeometry(0, top, PageWidth, PageHeight - infoHeight - top);
    info->setGeometry(0, PageHeight - infoHeight, PageWidth, infoHeight);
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
        m_onidInfo->setTestResultText(TextMarks::bounded(test.diagnosis));
    } else if (m_pureToneInfo) {
        // A damaged text without the ear separator still shows its left ear.
        const QStringList ears = test.testData.split(QStringLiteral("}{"));
        m_pureToneChart->setAgeSex(years, subject.isMale());
        m_pureToneChart->setData(ears.value(0), ears.value(1));
        m_pureToneInfo->setTestResultText(TextMarks::bounded(test.diagnosis));
        m_pureToneInfo->setTestInfo(test.testNumber, test.testDateTime, test.testDevSN,
                                    test.testDoctor, test.testDoctorName);
    }
    layoutPage();
}
