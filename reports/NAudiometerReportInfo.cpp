/*
 * Lays out and paints a block with an optional audiogram legend, a result line and the common
 * lines of NReportInfoBase. The setters, the demo data, loading and a resize all end in
 * updateLayout(), which turns the current fields into painter paths from top to bottom and sets
 * the content height. paintEvent() draws only what the last layout built, so a changed field shows
 * only after another updateLayout().
 */
#include "reports/NAudiometerReportInfo.h"

#include "audiometry/AudiogramSymbols.h"
#include "common/GlobalHelpers.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "reports/ReportSettings.h"

#include <QPainter>
#include <QPainterPath>

NAudiometerReportInfo::NAudiometerReportInfo(QWidget *parent) : NReportInfoBase(parent)
{
    // In a constructor this virtual call runs this class's own loadSettings(), not a subclass's
    // override. It ends in updateLayout(), so the paths exist before the first paint.
    loadSettings();
}

NAudiometerReportInfo::~NAudiometerReportInfo() = default;

void NAudiometerReportInfo::setTestResultText(const QString &text)
{
    m_testResultText = text;
    updateLayout();
}

void NAudiometerReportInfo::setLegendShow(bool show)
{
    m_legendShow = show;
    updateLayout();
}

void NAudiometerReportInfo::setTestResult(bool show, const QString &rename)
{
    m_testResultShow = show;
    m_testResultRename = rename;
    updateLayout();
}

bool NAudiometerReportInfo::testResult(QString &rename) const
{
    rename = m_testResultRename;
    return m_testResultShow;
}

void NAudiometerReportInfo::setDemoData()
{
    NReportInfoBase::setDemoData();
    m_testResultText = tr("测试结果");
    updateLayout();
}

// A pure-tone report always reads the audiometer's file, whichever device
// kind the operator logged in with.
void NAudiometerReportInfo::loadSettings()
{
    SettingsFile ini(categoryIniPath('A'));
    ini.beginGroup(QStringLiteral("Report_Info"));
    readCommonSettings(ini);
    m_legendShow = settingFlag(ini.value(QStringLiteral("Legend_Show")));
    m_testResultRename = ini.value(QStringLiteral("TestResult_Rename")).toString();
    m_testResultShow = settingFlag(ini.value(QStringLiteral("TestResult_Show")));
    ini.endGroup();
    fillCommonCaptions();
    // A missing or empty name takes the translated caption; a later saveSettings() writes that
    // caption as the name.
    if (m_testResultRename.isEmpty())
        m_testResultRename = translatedCaption("诊断结果");
    updateLayout();
}

bool NAudiometerReportInfo::saveSettings(QString *problem)
{
    SettingsFile ini(categoryIniPath('A'));
    ini.beginGroup(QStringLiteral("Report_Info"));
    writeCommonFontSettings(ini);
    writeCommonShowSettings(ini);
    ini.setValue(QStringLiteral("Legend_Show"), flagText(m_legendShow));
    writeDoctorSettings(ini);
    ini.setValue(QStringLiteral("TestResult_Rename"), m_testResultRename);
    ini.setValue(QStringLiteral("TestResult_Show"), flagText(m_testResultShow));
    ini.endGroup();
    return ini.flush(problem);
}

void NAudiometerReportInfo::updateLayout()
{
    QPainterPath &text = newTextPath();
    m_legendFramePath = std::make_unique<QPainterPath>();
    // A copy: position and width are inputs, and this method writes back only the height. At the
    // origin and 1050 wide, x is 20, w is 1010 and half is 505.
    const QRectF R = m_contentRect;
    const double x = R.x() + 20, w = R.width() - 40, h = lineHeight();
    double y = R.y() + 20;

    if (m_legendShow) {
        m_leftEarMarkPath = std::make_unique<QPainterPath>();
        m_rightEarMarkPath = std::make_unique<QPainterPath>();
        const int half = int(w * 0.5);
        QSizeF right, left;
        // The right ear comes first because its width sets where the left ear's legend begins.
        // Each ear's marks get a path of their own so that paintEvent() can colour them apart.
        audiogramLegendPath(&right, false, true, m_legendFramePath.get(), &text,
                            m_rightEarMarkPath.get(), QPointF(x, y), half, m_blockFont);
        audiogramLegendPath(&left, true, true, m_legendFramePath.get(), &text,
                            m_leftEarMarkPath.get(), QPointF(x + right.width(), y), half,
                            m_blockFont);
        y += left.height();
    }
    // Without a legend y is still the top margin, so with R.y() at 0 the result line starts at 30.
    const int resultBottom = layoutResultText(QRectF(x, y + 10, w, h));
    const int bottom = layoutCommonLines(QRectF(x, resultBottom + 20, w, h));
    m_contentRect.setHeight(bottom + 40);
}

int NAudiometerReportInfo::layoutResultText(QRectF firstLine)
{
    return layoutResultLines(firstLine, m_testResultShow, m_testResultRename, m_testResultText);
}

void NAudiometerReportInfo::paintEvent(QPaintEvent *event)
{
    NReportInfoBase::paintEvent(event);
    // updateLayout() renews the ear mark paths only while the legend is shown; once it is hidden
    // they may hold an earlier layout, which this return keeps from being drawn.
    if (!m_legendShow)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::Qt4CompatiblePainting);
    painter.setBrush(Qt::NoBrush);
    if (m_legendFramePath) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPath(*m_legendFramePath);
    }
    painter.save();
    if (m_leftEarMarkPath) {
        painter.setPen(QPen(QColor(0, 0, 255), 1.2));
        painter.drawPath(*m_leftEarMarkPath);
    }
    if (m_rightEarMarkPath) {
        painter.setPen(QPen(QColor(255, 0, 0), 1.2));
        painter.drawPath(*m_rightEarMarkPath);
    }
    painter.restore();
}

void NAudiometerReportInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}
