#pragma once

#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "subjects/NEditSubjectPage.h"

#include <QApplication>

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QWidget>

// Looks up a form widget of a page by its object name.
template <class T> T *part(QWidget *page, const char *name)
{
    return page->findChild<T *>(QString::fromLatin1(name));
}

// The subject editor a dialog shows now, if any.
inline NEditSubjectPage *shownEditor()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *editor = qobject_cast<NEditSubjectPage *>(w); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

inline void click(QWidget *page, const char *button)
{
    part<QPushButton>(page, button)->click();
}

// A subject with every mandatory field, born long before the program's today.
inline SubjectInfo sampleSubject(const QString &number = QStringLiteral("S-1"))
{
    SubjectInfo s;
    s.subjectNum = number;
    s.lastName = QStringLiteral("王");
    s.name = QStringLiteral("小明");
    s.birthday = QStringLiteral("19800315");
    s.phone = QStringLiteral("13800138000");
    s.addr = QStringLiteral("北京市海淀区");
    s.identity = QStringLiteral("110101198003151234");
    s.allergy = QStringLiteral("青霉素");
    s.remark = QStringLiteral("复查");
    return s;
}

// The program clock and category the pages read, set for one test.
inline void useStationDay(const QDate &today, char category)
{
    AppGlobals::currentDate = today;
    AppGlobals::deviceCategory = category;
}
