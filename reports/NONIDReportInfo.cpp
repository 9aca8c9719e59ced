/*
 * Lays out a block with a result line above the common lines and leaves the painting to the base
 * class. The setters, the demo data and loading store their values and then call updateLayout(),
 * which places the result first, since its bottom edge decides where the common lines start.
 * Saving writes to the group that loading reads.
 */
#include "reports/NONIDReportInfo.h"

#include "common/GlobalHelpers.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "reports/ReportSettings.h"

NONIDReportInfo::NONIDReportInfo(QWidget *parent) : NReportInfoBase(parent)
{
    loadSettings();
}

NONIDReportInfo::~NONIDReportInfo() = default;

void NONIDReportInfo::setTestResultText(const QString &text)
{
    m_testResultText = text;
    updateLayout();
}

void NONIDReportInfo::setTestResult(bool show, const QString &rename)
{
    m_testResultShow = show;
    m_testResultRename = rename;
    updateLayout();
}

bool NONIDReportInfo::testResult(QString &rename) const
{
    rename = m_testResultRename;
    return m_testResultShow;
}

void NONIDReportInfo::setDemoData()
{
    NReportInfoBase::setDemoData();
    m_testResultText = tr("测试结果");
    updateLayout();
}

// The noise-deafness report is an audiometer report: its block reads
// audiometer.ini whichever device kind the operator logged in with.
void NONIDReportInfo::loadSettings()
{
    SettingsFile ini(categoryIniPath('A'));
    // The pure-tone block keeps its settings in the same file under Report_Info; a group of its
    // own keeps the two from overwriting each other.
    ini.beginGroup(QStringLiteral("Report_Info_1"));
    readCommonSettings(ini);
    m_testResultRename = ini.value(QStringLiteral("TestResult_Rename")).toString();
    m_testResultShow = settingFlag(ini.value(QStringLiteral("TestResult_Show")));
    ini.endGroup();
    fillCommonCaptions();
    // A missing key and an empty value both end up with the translated caption.
    if (m_testResultRename.isEmpty())
        m_testResultRename = translatedCaption("诊断结果");
    updateLayout();
}

bool NONIDReportInfo::saveSettings(QString *problem)
{
    SettingsFile ini(categoryIniPath('A'));
    ini.beginGroup(QStringLiteral("Report_Info_1"));
    writeCommonFontSettings(ini);
    writeCommonShowSettings(ini);
    writeDoctorSettings(ini);
    ini.setValue(QStringLiteral("TestResult_Rename"), m_testResultRename);
    ini.setValue(QStringLiteral("TestResult_Show"), flagText(m_testResultShow));
    ini.endGroup();
    return ini.flush(problem);
}

void NONIDReportInfo::updateLayout()
{
    newTextPath();
    const QRectF R = m_contentRect;
    const double x = R.x() + 20, y = R.y() + 20, w = R.width() - 40, h = lineHeight();
    const int resultBottom = layoutResultText(QRectF(x, y + 10, w, h));
    const int bottom = layoutCommonLines(QRectF(x, resultBottom, w, h));
    // With a line height of 25, common lines that end at 300 give a height of 365.
    m_contentRect.setHeight(bottom + h + 40);
}

int NONIDReportInfo::layoutResultText(QRectF firstLine)
{
    const int bottom =
        layoutResultLines(firstLine, m_testResultShow, m_testResultRename, m_testResultText);
    // The repaint is only queued, so it runs after updateLayout() has placed the common lines,
    // too.
    update();
    return bottom;
}

void NONIDReportInfo::paintEvent(QPaintEvent *event)
{
    NReportInfoBase::paintEvent(event);
}
