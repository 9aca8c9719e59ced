/*
 * Builds two plain frames that each show one centred notice; fill() does the shared work, and the
 * constructors choose the object name and text.
 */
#include "settings/PendingCfgPages.h"

#include <QLabel>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// Call this once for a frame, since a widget takes only one layout. Layout and label belong to the
// page and are deleted with it.
void fill(QFrame *page, const QString &text)
{
    page->setProperty("BG", QVariant(QStringLiteral("white")));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("labelPending"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("Text", QVariant(QStringLiteral("gray")));
    layout->addWidget(label);
}

} // namespace

NReportCfgSlot::NReportCfgSlot(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NReportCfg"));
    fill(this, tr("报告打印配置页面由报告布局模块提供，尚未接入。"));
}

void NReportCfgSlot::setReportSelectVisible(bool visible, int index)
{
    // Without a visible selection the index is ignored: (false, 2) gives 0, (true, 2) gives 2.
    selectedReport = visible ? index : 0;
}

NDiagnosticTmplSlot::NDiagnosticTmplSlot(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NDiagnosticTmplCfg"));
    fill(this, tr("诊断模板配置页面由报告布局模块提供，尚未接入。"));
}
