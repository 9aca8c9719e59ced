#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QVector>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Keys as an X server hands them to a field: Ctrl+A brings the text "\x01",
// BackSpace "\b" (QTest::keyClick gives Ctrl+A the text "a").
inline void pressCtrlA(QWidget *field)
{
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, QStringLiteral("\x01"),
                        Qt::ControlModifier);
}

// A person emptying a field and pressing Return, as quickly as a scanner
// types.
inline void emptyAndReturn(QWidget *field)
{
    pressCtrlA(field);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
}

// Keys as the windowing system hands them to a field, each with its time
// stamp: a scanner's come a few milliseconds apart, a person's rarely within
// 50 ms. The clock is the keyboard's, so the pace the field sees is the one
// written here, however fast the machine runs the test.
// The gaps of keys and their Return: every one gapMs after the one before,
// but the key at lateKey (0 for the first) lateMs after it.
inline QVector<int> keyGaps(int keys, int gapMs, int lateKey = -1, int lateMs = 0)
{
    QVector<int> gaps(keys + 1, gapMs);
    if (lateKey >= 0)
        gaps[lateKey] = lateMs;
    return gaps;
}

// Hands a key event to receiver as the windowing system does: spontaneous,
// with the keyboard's time stamp.
inline void sendStampedKey(QObject *receiver, QEvent::Type type, Qt::Key key,
                           const QString &text, ulong stamp,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                           bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    event.setTimestamp(stamp);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(receiver, &event);
}

class TimedKeys {
public:
    explicit TimedKeys(QWidget *field) : field(field) {}

    // The next key comes gapMs after the last one.
    void type(const QString &text, int gapMs)
    {
        for (const QChar c : text)
            key(Qt::Key(c.toUpper().unicode()), QString(c), gapMs,
                c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
    void pressReturn(int gapMs) { key(Qt::Key_Return, QStringLiteral("\r"), gapMs); }
    // The character's key again, gapMs after the last key, flagged as Qt
    // flags an auto-repeat.
    void repeat(QChar c, int gapMs)
    {
        key(Qt::Key(c.toUpper().unicode()), QString(c), gapMs, Qt::NoModifier, true);
    }
    // Each key of text and then Return, each gapsMs[i] after the one before.
    void typeThenReturn(const QString &text, const QVector<int> &gapsMs)
    {
        Q_ASSERT(gapsMs.size() == text.size() + 1);
        for (int i = 0; i < text.size(); ++i)
            type(text.mid(i, 1), gapsMs.at(i));
        pressReturn(gapsMs.last());
    }

private:
    void key(Qt::Key key, const QString &text, int gapMs, Qt::KeyboardModifiers modifiers = {},
             bool autoRepeat = false)
    {
        clock += ulong(gapMs);
        if (!field || qt_sendShortcutOverrideEvent(field, clock, key, modifiers, text))
            return;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (field)
                sendStampedKey(field, type, key, text, clock, modifiers, autoRepeat);
        }
    }

    QPointer<QWidget> field;
    ulong clock = 1000000;
};
