#pragma once

#include "EditorTestSupport.h"

#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// While it lives, acts once on the first editor of a confirmation or add
// dialog that runs, inside that dialog's own loop; it watches no longer
// than the test that made it.
class WhenEditorShown {
public:
    explicit WhenEditorShown(std::function<void(NEditSubjectPage *)> act)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, act] {
            if (NEditSubjectPage *editor = shownEditor()) {
                poll.stop();
                act(editor);
            }
        });
        poll.start();
    }

private:
    QTimer poll;
};

// The subject list page and the chooser with the remote source on: the one
// that asked opens the source's answer in a dialog of its own.
struct RemoteLookUp {
    RemoteLookUp()
    {
        AppGlobals::subjectSource = 1;
        AppGlobals::subjectMsg = &subjects;
    }
    ~RemoteLookUp()
    {
        AppGlobals::subjectMsg = nullptr;
        AppGlobals::subjectSource = 0;
    }
    RemoteLookUp(const RemoteLookUp &) = delete;
    RemoteLookUp &operator=(const RemoteLookUp &) = delete;

    // The asker's search, where a scan's number waits for the answer.
    QLineEdit *search(const QString &asker)
    {
        QWidget *page = asker == QLatin1String("list") ? static_cast<QWidget *>(&subjects)
                                                       : &chooser;
        return part<QLineEdit>(page, "editSearch");
    }
    // The source's answer to the asker ("list" or "chooser"), the scanned
    // number still in its search; returns once its dialog has closed.
    void answer(const QString &asker, const SubjectInfo &remote)
    {
        search(asker)->setText(remote.subjectNum);
        if (asker == QLatin1String("list"))
            subjects.onClientSubjectReturn(remote);
        else
            chooser.onClientSubjectReturn(remote);
    }

    NSubjectMsg subjects;
    NSelectSubject chooser;
    QSignalSpy asks{&subjects, &NSubjectMsg::signal_getAClientSubject};
    QSignalSpy starts{&chooser, &NSelectSubject::signal_startNewTest};
};

// A key a person holds down in the dialog a remote look-up opens, "a" typed
// before it and "b" after, and what the dialog makes of it. The number and
// names came from the source and cannot be edited; the allergy and remark
// can.
struct HeldKeyCase {
    enum Outcome {
        // A text field types every press.
        TypesEvery,
        // A line field hands Return to the dialog, whose default button is
        // pressed once. The number is on file already: the dialog refuses
        // it and stays open for the repeats.
        PressesDefaultOnce,
        // The button is clicked once.
        ClicksOnce,
    };
    const char *name;
    // The widget with the keys.
    const char *to;
    Qt::Key key;
    QChar text;
    Outcome outcome;

    bool numberOnFile() const { return outcome == PressesDefaultOnce; }
    // The field's text when the held key reached the window presses times;
    // a button has none.
    QString typed(int presses) const
    {
        if (outcome == ClicksOnce)
            return QString();
        if (outcome == PressesDefaultOnce)
            return QStringLiteral("ab");
        const QChar character = text == QLatin1Char('\r') ? QLatin1Char('\n') : text;
        return QLatin1Char('a') + QString(presses, character) + QLatin1Char('b');
    }
};

inline const std::vector<HeldKeyCase> &heldKeyCases()
{
    static const std::vector<HeldKeyCase> cases{
        {"Space held in the allergy field", "editAllergy", Qt::Key_Space, QLatin1Char(' '),
         HeldKeyCase::TypesEvery},
        {"Space held in the remark", "editRemark", Qt::Key_Space, QLatin1Char(' '),
         HeldKeyCase::TypesEvery},
        {"Return held in the remark", "editRemark", Qt::Key_Return, QLatin1Char('\r'),
         HeldKeyCase::TypesEvery},
        {"Return held in the allergy field", "editAllergy", Qt::Key_Return, QLatin1Char('\r'),
         HeldKeyCase::PressesDefaultOnce},
        {"Space held on the look-up button", "btnSearchFromCode", Qt::Key_Space,
         QLatin1Char(' '), HeldKeyCase::ClicksOnce},
    };
    return cases;
}

// The text of a line field or a box.
inline QString shownText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *box = qobject_cast<QTextEdit *>(field))
        return box->toPlainText();
    return QString();
}

// What the dialog made of a held key.
struct HeldKeySeen {
    // The text of the widget with the keys.
    QString typed;
    int defaultPresses = -1;
    // The clicks of the widget with the keys, where it is a button.
    int clicks = -1;
    bool stillOpen = false;
    QString refusal;
};

// Watches the widget with the keys and the default button of a dialog
// while it is open, in the dialog's own loop.
class HeldKeyWatch {
public:
    HeldKeyWatch(NEditSubjectPage *editor, const HeldKeyCase &held)
        : target(part<QWidget>(editor, held.to)), ok(part<QPushButton>(editor, "btnOk")),
          error(part<QLabel>(editor, "labelErrorText"))
    {
        if (auto *button = qobject_cast<QPushButton *>(target))
            clicks.reset(new QSignalSpy(button, &QPushButton::clicked));
    }
    // Once the keys have been handled.
    HeldKeySeen read() const
    {
        HeldKeySeen seen;
        seen.typed = shownText(target);
        seen.defaultPresses = okClicks.count();
        seen.clicks = clicks ? clicks->count() : 0;
        seen.stillOpen = target->isVisible();
        seen.refusal = error->text();
        return seen;
    }
    // The operator moves to OK to confirm with Return.
    void focusOk() const { ok->setFocus(); }

    QWidget *const target;

private:
    QPushButton *const ok;
    QLabel *const error;
    QSignalSpy okClicks{ok, &QPushButton::clicked};
    std::unique_ptr<QSignalSpy> clicks;
};

// The remote look-up's subject, with nothing in its allergy or remark.
// Where the case needs the dialog to refuse its number, a subject with that
// number is stored first; false when it could not be.
inline bool remoteSubjectFor(const HeldKeyCase &held, SubjectInfo &remote)
{
    remote = sampleSubject(QStringLiteral("R-7"));
    remote.allergy.clear();
    remote.remark.clear();
    SubjectInfo stored = sampleSubject(remote.subjectNum);
    return !held.numberOnFile() || insertSubject(mainConnectionName(), stored);
}

// Every subject on file, as number|allergy|remark.
inline QString subjectsOnFile()
{
    QString subjects;
    selectValue(mainConnectionName(),
                QStringLiteral("select group_concat(SubjectNum||'|'||Allergy||'|'||Remark, ';') "
                               "from TSubjectInfo"),
                subjects);
    return subjects;
}

// What a held key that reached the window presses times leaves in the
// dialog and, once the operator's own Return confirmed the dialog (or,
// where the number is refused, Cancel closed it), on file.
inline void checkHeldKey(const HeldKeyCase &held, const HeldKeySeen &seen, int presses,
                         RemoteLookUp &lookUp, const QString &asker)
{
    QCOMPARE(seen.typed, held.typed(presses));
    QVERIFY(seen.stillOpen);
    QCOMPARE(seen.defaultPresses, held.outcome == HeldKeyCase::PressesDefaultOnce ? 1 : 0);
    QCOMPARE(seen.clicks, held.outcome == HeldKeyCase::ClicksOnce ? 1 : 0);
    QCOMPARE(lookUp.asks.count(), seen.clicks);
    const bool confirmed = !held.numberOnFile();
    QCOMPARE(seen.refusal.isEmpty(), confirmed);
    if (confirmed) {
        const bool typedIn = held.outcome == HeldKeyCase::TypesEvery;
        auto savedIn = [&](const char *field) {
            return typedIn && QLatin1String(held.to) == QLatin1String(field) ? seen.typed
                                                                            : QString();
        };
        QCOMPARE(subjectsOnFile(),
                 QStringLiteral("R-7|%1|%2").arg(savedIn("editAllergy"), savedIn("editRemark")));
    } else {
        QCOMPARE(subjectsOnFile(), QStringLiteral("R-7|青霉素|复查"));
    }
    QCOMPARE(lookUp.search(asker)->text().isEmpty(), confirmed);
    QCOMPARE(lookUp.starts.count(), asker == QLatin1String("chooser") && confirmed ? 1 : 0);
}
