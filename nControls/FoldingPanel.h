#pragma once

class QFrame;
class QTabWidget;

// The control panel under a test chart: a frame holding a hide strip above
// a tab widget. Collapsed, only the tab bar shows; expanded, the tabs and
// the strip. The nominal heights are those of the form (25, and 147 in a
// 158 frame); where the style's tab bar or the strip needs more, the panel
// takes what they need, with a little room below, so the tabs are never cut
// by the frame or the window's lower edge.
namespace FoldingPanel {

void collapse(QFrame *panel, QTabWidget *tabs);
// Show the hide strip first: the frame makes room for what it shows.
void expand(QFrame *panel, QTabWidget *tabs);
bool isCollapsed(const QTabWidget *tabs);

} // namespace FoldingPanel
