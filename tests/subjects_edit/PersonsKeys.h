#pragma once

#include <QTest>
#include <QWidget>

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
