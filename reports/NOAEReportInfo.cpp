/*
 * Lays out a block of the common lines alone and leaves the painting to the base class. Loading
 * and the demo data both end in updateLayout(), which rebuilds the text path and the content
 * height.
 */
#include "reports/NOAEReportInfo.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"

NOAEReportInfo::NOAEReportInfo(QWidget *parent) : NReportInfoBase(parent)
{
    loadSettings();
}

NOAEReportInfo::~NOAEReportInfo() = default;

void NOAEReportInfo::setDemoData()
{
    NReportInfoBase::setDemoData();
    updateLayout();
}

// An OAE report always reads the OAE screener's file, whichever device kind
// the operator logged in with.
void NOAEReportInfo::loadSettings()
{
    SettingsFile ini(categoryIniPath('C'));
    ini.beginGroup(QStringLiteral("Report_Info"));
    readCommonSettings(ini);
    ini.endGroup();
    fillCommonCaptions();
    updateLayout();
}

bool NOAEReportInfo::saveSettings(QString *problem)
{
    SettingsFile ini(categoryIniPath('C'));
    ini.beginGroup(QStringLiteral("Report_Info"));
    writeCommonFontSettings(ini);
    writeCommonShowSettings(ini);
    writeDoctorSettings(ini);
    ini.endGroup();
    return ini.flush(problem);
}

void NOAEReportInfo::updateLayout()
{
    // The returned path is not needed here, as this block adds no text of its own.
    newTextPath();
    const QRectF R = m_contentRect;
    const double h = lineHeight();
    const int bottom = layoutCommonLines(QRectF(R.x() + 20, R.y() + 20, R.width() - 40, h));
    // A bottom of 300 and a line height of 25 give a height of 365.
    m_contentRect.setHeight(bottom + h + 40);
}

void NOAEReportInfo::paintEvent(QPaintEvent *event)
{
    NReportInfoBase::paintEvent(event);
}
