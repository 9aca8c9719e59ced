/*
 * Keeps the current page and the page count and mirrors both in the footer's controls. Buttons and
 * typed digits go through goTo(), which shows the page and emits pageWanted; setCurrent() and the
 * count setters only show. A new count can therefore lower the page silently, and whoever loads
 * rows should read pageIndex() after setting the total.
 */
#include "subjects/SubjectPager.h"

#include "subjects/SubjectListQuery.h"

#include "nControls/TextRoom.h"

#include <QAbstractButton>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

SubjectPager::SubjectPager(const Controls &controls, QObject *parent)
    : QObject(parent), ui(controls), validator(new QIntValidator(1, 1, controls.page))
{
    ui.page->setValidator(validator);
    // Taken before fitPageField() first runs: setFixedWidth() changes the minimum width too, so a
    // later reading would keep the field from shrinking again.
    formWidth = ui.page->minimumWidth();
    connect(ui.first, &QAbstractButton::clicked, this, [this] { goTo(1); });
    connect(ui.previous, &QAbstractButton::clicked, this,
            [this] { goTo(qMax(1, currentPage - 1)); });
    connect(ui.next, &QAbstractButton::clicked, this,
            [this] { goTo(qMin(pageCount, currentPage + 1)); });
    connect(ui.last, &QAbstractButton::clicked, this, [this] { goTo(pageCount); });
    // textEdited comes only from the operator's typing, so the setText() in showPage() does not
    // lead back here.
    connect(ui.page, &QLineEdit::textEdited, this, &SubjectPager::onTextEdited);
    connect(ui.page, &QLineEdit::editingFinished, this, &SubjectPager::showPage);
    showPage();
}

void SubjectPager::setSubjectTotal(int total)
{
    setCount(SubjectListQuery::pageCount(total));
}

void SubjectPager::setCountUnknown()
{
    currentPage = 1;
    setCount(1);
}

void SubjectPager::setCount(int pages)
{
    pageCount = pages;
    ui.count->setText(QLatin1Char('/') + QString::number(pageCount));
    validator->setRange(1, pageCount);
    fitPageField();
    // A shrinking list pulls the page along: page 7 becomes 3 when only 3 pages remain.
    currentPage = qMin(currentPage, pageCount);
    showPage();
}

void SubjectPager::setCurrent(int page)
{
    currentPage = qMax(1, page);
    showPage();
}

void SubjectPager::startSearch()
{
    // Repeated calls during one search keep the first page remembered: from page 4, searching and
    // paging to 2, then searching on, still returns to 4.
    if (!searching)
        pageBeforeSearch = currentPage;
    searching = true;
}

void SubjectPager::endSearch()
{
    searching = false;
    setCurrent(pageBeforeSearch);
}

void SubjectPager::goTo(int page)
{
    setCurrent(page);
    emit pageWanted(currentPage);
}

// The validator lets only numbers up to the count through; an emptied field
// waits for the next digit, a 0 is put back.
void SubjectPager::onTextEdited(const QString &text)
{
    const int value = text.toInt();
    // Retyping the page already shown asks for no reload. Other digits act at once: from page 5 of
    // 30, typing 12 into the emptied field asks for page 1, then 12.
    if (text.isEmpty() || value == currentPage)
        return;
    if (value == 0) {
        showPage();
        return;
    }
    goTo(qBound(1, value, pageCount));
}

void SubjectPager::showPage()
{
    ui.page->setText(QString::number(currentPage));
    ui.previous->setEnabled(currentPage > 1);
    ui.first->setEnabled(currentPage > 1);
    ui.next->setEnabled(currentPage < pageCount);
    ui.last->setEnabled(currentPage < pageCount);
}

// The field shows every page up to the count whole: as many of the font's
// widest digit as the count has digits, never narrower than the form's field.
void SubjectPager::fitPageField()
{
    // Applies the style's font first; without it the metrics could belong to another font.
    ui.page->ensurePolished();
    const QFontMetrics metrics = ui.page->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    const QString largest(QString::number(pageCount).size(), widest);
    ui.page->setFixedWidth(qMax(formWidth, lineEditWidthFor(ui.page, largest)));
}
