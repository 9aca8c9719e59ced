#include "nControls/FoldingPanel.h"

#include <QFrame>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int NominalCollapsed = 25;
constexpr int NominalTabs = 147;
constexpr int NominalPanel = 158;
// Room under the tabs, so a collapsed tab does not sit on the window's
// lower edge.
constexpr int RoomBelow = 6;

void keepRoomBelow(QFrame *panel)
{
    QLayout *layout = panel->layout();
    if (!layout)
        return;
    QMargins margins = layout->contentsMargins();
    margins.setBottom(RoomBelow);
    layout->setContentsMargins(margins);
}

int collapsedHeight(const QTabWidget *tabs)
{
    return qMax(NominalCollapsed, tabs->tabBar()->sizeHint().height());
}

int expandedTabsHeight(const QTabWidget *tabs)
{
    return qMax(NominalTabs, tabs->minimumSizeHint().height());
}

} // namespace

namespace FoldingPanel {

void collapse(QFrame *panel, QTabWidget *tabs)
{
    const int height = collapsedHeight(tabs);
    tabs->setFixedHeight(height);
    keepRoomBelow(panel);
    panel->setFixedHeight(height + RoomBelow + 2 * panel->frameWidth());
}

void expand(QFrame *panel, QTabWidget *tabs)
{
    tabs->setFixedHeight(expandedTabsHeight(tabs));
    keepRoomBelow(panel);
    // What the frame's layout needs for the strip, the tabs and its spacing.
    if (panel->layout())
        panel->layout()->invalidate();
    panel->setFixedHeight(qMax(NominalPanel, panel->minimumSizeHint().height()));
}

bool isCollapsed(const QTabWidget *tabs)
{
    return tabs->maximumHeight() < NominalTabs;
}

} // namespace FoldingPanel
