/*
 * On destruction, gives a visible page the focus if the widget focused at the start is now hidden
 * or focus lies outside the page.
 */
#include "nControls/PageKeys.h"

PageKeys::PageKeys(QWidget *page) : shown(page)
{
    if (page)
        before = page->window()->focusWidget();
}

PageKeys::~PageKeys()
{
    if (!shown || !shown->isVisible())
        return;
    const QWidget *now = shown->window()->focusWidget();
    const bool handedOn = before && !before->isVisible();
    if (handedOn || !now || !now->isVisible() || !shown->isAncestorOf(now))
        shown->setFocus(Qt::OtherFocusReason);
}
