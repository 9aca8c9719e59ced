#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Answers the next modal dialog as the operator would: as soon as a dialog
// is shown, the action runs on it (clicks a button, reads a text). A poller
// given an owner is dropped with it, so a test can drop the ones no dialog
// answered before the next test begins.
inline void whenDialogShows(const std::function<void(QDialog *)> &action,
                            QObject *owner = nullptr)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(50);
}

// The widget of the given class and object name inside a dialog.
template <class T> T *findIn(QDialog *dialog, const char *objectName)
{
    return dialog->findChild<T *>(QString::fromLatin1(objectName));
}

// Presses the key where the operator's keys go once the dialog is in front:
// its focused control, or the dialog itself when none has the focus. False,
// with the failure recorded, when the dialog never came to the front.
inline bool pressKeyIn(QDialog *dialog, Qt::Key key)
{
    dialog->activateWindow();
    if (!QTest::qVerify(QTest::qWaitForWindowActive(dialog, 5000), "qWaitForWindowActive(dialog)",
                        "the dialog never came to the front for its key", __FILE__, __LINE__))
        return false;
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == dialog ? focused : dialog, key);
    return true;
}

// Answers an export's question before it replaces files as the operator
// would: a click on 替换, or Return, which keeps the files. The question's
// text is kept for the test to read. The answer alone closes the question:
// should it leave the question open, the failure is recorded (the export
// then goes on as if the question had been dismissed, so the test ends).
inline bool answerReplaceQuestion(QDialog *asked, bool replace, QString *question)
{
    *question = asked->findChild<QLabel *>(QStringLiteral("labelQuestion"))->text();
    bool pressed = true;
    if (replace)
        QTest::mouseClick(asked->findChild<QPushButton *>(QStringLiteral("btnQuestion_confirm")),
                          Qt::LeftButton);
    else
        pressed = pressKeyIn(asked, Qt::Key_Return);
    const bool answered =
        pressed && QTest::qWaitFor([asked] { return !asked->isVisible(); }, 5000);
    if (!answered) {
        QTest::qVerify(false, "answered", replace ? "替换 left the replace question open"
                                                  : "Return left the replace question open",
                       __FILE__, __LINE__);
        asked->done(-2);
    }
    return answered;
}
