#pragma once

#include <QObject>

class QAbstractButton;
class QIntValidator;
class QLabel;
class QLineEdit;

// The footer of a subject list: the page shown and the page count, the
// first, back, next and last buttons and the typed page number. It asks its
// page to load the rows of the page the operator moves to.
class SubjectPager : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QLineEdit *page;
        QLabel *count;
        QAbstractButton *first;
        QAbstractButton *previous;
        QAbstractButton *next;
        QAbstractButton *last;
    };

    explicit SubjectPager(const Controls &controls, QObject *parent = nullptr);

    int current() const { return currentPage; }
    int count() const { return pageCount; }
    // The page shown, counted from 0 as the list query counts.
    int pageIndex() const { return currentPage - 1; }

    // The page count for this many subjects; a page beyond the last gives
    // way to the last.
    void setSubjectTotal(int total);
    // A count that failed: one page, the first.
    void setCountUnknown();
    // Shows the page without asking for its rows.
    void setCurrent(int page);

    // A search starts on the first page; the page of the whole list comes
    // back when the search field is emptied.
    void startSearch();
    void endSearch();

signals:
    void pageWanted(int page);

private:
    void goTo(int page);
    void onTextEdited(const QString &text);
    void showPage();
    void setCount(int pages);
    void fitPageField();

    Controls ui;
    QIntValidator *validator;
    int currentPage = 1;
    int pageCount = 1;
    int formWidth = 0;
    int pageBeforeSearch = 1;
    bool searching = false;
};
