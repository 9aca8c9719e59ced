#pragma once

// The roads a text takes into a text box from outside, as an operator
// takes them: the paste keys, the paste of the box's standard context menu,
// a middle click with the X11 selection and a drop.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace PasteRoads {

inline const char *const All[] = {"Ctrl+V", "Shift+Insert", "context menu", "middle click", "drop"};

inline bool needsSelection(const QString &road)
{
    return road == QLatin1String("middle click");
}

inline QMimeData *textMime(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// The paste keys; false for any other road.
inline bool byPasteKeys(QWidget *box, const QString &road, const QString &text)
{
    if (road != QLatin1String("Ctrl+V") && road != QLatin1String("Shift+Insert"))
        return false;
    QApplication::clipboard()->setMimeData(textMime(text));
    if (road == QLatin1String("Ctrl+V"))
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    return true;
}

// A middle click on the widget that takes the box's mouse; false when the
// selection never held the text.
inline bool byMiddleClick(QWidget *target, const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setMimeData(textMime(text), QClipboard::Selection);
    if (!QTest::qWaitFor([clipboard] { return clipboard->mimeData(QClipboard::Selection)->hasText(); },
                         10000))
        return false;
    QTest::mouseClick(target, Qt::MiddleButton, {}, target->rect().center());
    return true;
}

// A drag entered, moved and dropped on the widget that takes the box's
// drops; false when it refused the drag. *taken tells whether it took the drop.
inline bool byDrop(QWidget *target, const QString &text, bool *taken)
{
    const std::unique_ptr<QMimeData> dropped(textMime(text));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    *taken = drop.isAccepted();
    return true;
}

// Brings the text (a new copy of it for each road) into the box, which has
// the keyboard focus, by the road; false when the road was refused on the
// way (a drop the box did not take).
inline bool bring(QTextEdit *box, const QString &road, const QString &text)
{
    if (byPasteKeys(box, road, text))
        return true;
    if (road == QLatin1String("context menu")) {
        // The forms show no context menu; the standard menu's paste is
        // QTextEdit::paste(), which other code may call.
        QApplication::clipboard()->setMimeData(textMime(text));
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        if (!paste || !paste->isEnabled())
            return false;
        paste->trigger();
        return true;
    }
    if (road == QLatin1String("middle click"))
        return byMiddleClick(box->viewport(), text);
    bool taken = false;
    return byDrop(box->viewport(), text, &taken) && taken;
}

// The same roads into a one-line box, which has the keyboard focus.
inline bool bring(QLineEdit *box, const QString &road, const QString &text)
{
    if (byPasteKeys(box, road, text))
        return true;
    if (road == QLatin1String("context menu")) {
        // The form shows no context menu; the box's own menu, were it shown.
        QApplication::clipboard()->setMimeData(textMime(text));
        const Qt::ContextMenuPolicy policy = box->contextMenuPolicy();
        box->setContextMenuPolicy(Qt::DefaultContextMenu);
        QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(),
                                box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &event);
        box->setContextMenuPolicy(policy);
        QMenu *menu = nullptr;
        if (!QTest::qWaitFor([&menu] {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                return menu != nullptr;
            }))
            return false;
        // Qt names no action of a line edit's menu: its paste is found by
        // its (untranslated) text.
        QAction *paste = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        if (!paste || !paste->isEnabled())
            return false;
        paste->trigger();
        menu->close();
        return true;
    }
    if (road == QLatin1String("middle click"))
        return byMiddleClick(box, text);
    bool taken = false;
    return byDrop(box, text, &taken);
}

// Ends the test program at once: a check inside a paste, which runs in one
// call that the test could not otherwise interrupt.
[[noreturn]] inline void failNow(const char *test, const char *what, int figure)
{
    std::fprintf(stderr, "FAIL!  : %s ", test);
    std::fprintf(stderr, what, figure);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    std::_Exit(1);
}

// Ends the test program when a paste has not ended in its time.
class Watchdog {
public:
    Watchdog(const char *test, int seconds)
        : m_watch([this, test, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopped; }))
                  failNow(test, "the paste had not ended after %d s", seconds);
          })
    {
    }
    ~Watchdog() { stop(); }
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_ended.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_stopped = false;
    std::thread m_watch;
};

} // namespace PasteRoads
