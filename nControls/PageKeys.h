#pragma once

#include <QPointer>
#include <QWidget>

// Keys act only on the page shown: a control left with the keys on a page
// that is hidden would still answer Return, and Qt hands the keys of a
// control it hides to the next one in the window's chain, wherever that is
// (a button of the page being shown, say). Made before a page change (one
// page hidden, another shown) and ended after it, it gives the keys to the
// page shown, unless they are on a control of that page that was not handed
// them by a hidden one.
class PageKeys {
public:
    explicit PageKeys(QWidget *shown);
    ~PageKeys();
    PageKeys(const PageKeys &) = delete;
    PageKeys &operator=(const PageKeys &) = delete;

private:
    QPointer<QWidget> shown;
    QPointer<QWidget> before;
};
