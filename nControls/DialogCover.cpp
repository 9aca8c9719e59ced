/*
 * Sizes and shapes frameless dialogs, either over another widget or alone on the screen, and
 * starts their waiting animation.
 */
#include "nControls/DialogCover.h"

#include "nControls/MainWindowWidget.h"
#include "nControls/WindowTranslucency.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMovie>

namespace {
const int panelRadius = 5;
}

bool coverParentOrMainWindow(QDialog *dialog, QWidget *parent)
{
    QWidget *cover = parent ? parent : mainWindowWidget();
    if (!cover)
        return false;
    // Setting a parent also resets window flags and position, so it comes before the move and
    // resize.
    if (dialog->parentWidget() != cover)
        dialog->setParent(cover, Qt::FramelessWindowHint);
    dialog->move(0, 0);
    dialog->resize(cover->size());
    return true;
}

QMovie *startWaitingAnimation(QLabel *label)
{
    auto *movie = new QMovie(QStringLiteral(":/loading.gif"));
    label->setMovie(movie);
    movie->start();
    return movie;
}

void showOnlyPanel(QDialog *dialog, QWidget *panel, QLayout *outerLayout)
{
    if (translucentWindowsSupported()) {
        dialog->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    // Without translucency the margins would show as a solid border, so they go and the mask
    // rounds the corners.
    outerLayout->setContentsMargins(0, 0, 0, 0);
    dialog->adjustSize();
    dialog->resize(dialog->minimumSizeHint());
    panel->setGeometry(0, 0, dialog->width(), dialog->height());
    dialog->setMask(roundedRegion(panel->rect(), panelRadius));
}
