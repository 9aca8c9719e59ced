#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QList>
#include <QPointer>
#include <QRect>

class QPushButton;
class QScreen;

namespace Ui {
class NDialog;
}

// The frame of every modal page. Over the main window it is a child widget
// that covers it with a dark layer and centres the page under a title bar;
// before the main window exists it is a frameless window of its own. The page
// ends the dialog through accept() (exec() returns 1) or reject() (0).
class NDialog : public QDialog {
    Q_OBJECT

public:
    explicit NDialog(QWidget *parent = nullptr);
    ~NDialog() override;

    // Puts the page in under the title; called once, before exec().
    void setContent(QWidget *content, const QString &title, bool fullWidth = false,
                    bool fullHeight = false);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // True when the dialog is a window of its own (no main window existed).
    bool isTopLevelMode() const { return topLevel; }

    // A chooser or a dialog opened from a button of a page has closed: the
    // keys go to the visible control it filled, else to the page's default
    // button. Never left to the button that opened it, nor to the neighbour
    // Qt picks when that button gives way to another: Return would open a
    // chooser or a dialog again. Framed or a window of its own alike.
    static void giveKeysAfterChooser(QWidget *opener, QWidget *filled = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private slots:
    void on_btnColse_clicked();

private:
    void placeAroundTitle();
    void leaveCover();
    QScreen *shownScreen() const;
    QSize windowModePageSize(QWidget *page, int titleHeight) const;
    void setUpWindowMode(int width, int height, const QString &title);
    QWidget *firstKeyTarget(QWidget *chosen) const;
    void rememberDefaults(QWidget *root);
    QPushButton *pageDefault() const;
    QWidget *keysWhenGivenWay() const;
    bool takesKeys(const QWidget *w) const;
    QWidget *nextKeyTarget(QWidget *from, bool next) const;
    void keepKeys(QWidget *now);
    void takeKeysBack();

    Ui::NDialog *ui;
    QWidget *content = nullptr;
    // Where the keys went before the dialog opened; they go there again when
    // it closes (a dialog over another dialog gives the keys back to it).
    QPointer<QWidget> focusBefore;
    // The buttons the page made default. Over the main window (a QDialog)
    // Qt's default-button bookkeeping is the main window's, and every focus
    // change of an auto-default button there clears these flags (already
    // when the opening button loses the focus to a page being made): the
    // dialog keeps its own list for Return.
    QList<QPointer<QPushButton>> pageDefaults;
    // Over the main window the dialog is a child widget, which nothing in Qt
    // makes modal: while it is the uppermost one open, it keeps the keys in
    // itself, and gives them back to the control that last had them there.
    QPointer<QWidget> lastKeys;
    QMetaObject::Connection focusWatch;
    QPoint dragOffset;
    bool topLevel = false;
    // The panel's drop shadow, blurred once; painted under the panel.
    QImage shadow;
    QRect shadowRect;
};
