/*
 * Helpers for tests of code that talks to the main window or opens modal boxes. StandInServices
 * answers from fields the test sets and counts or stores each request, and ServicesInUse installs
 * it for a scope. answerNextBox() is called before the code that opens a box, since that code
 * blocks until the box is answered. storedTest() builds a record with fixed doctor data.
 */
#pragma once

#include "EditorTestSupport.h"

#include "common/TestInfo.h"
#include "nControls/NMessageBox.h"
#include "subjects/MainWindowServices.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Stands in for the main window's services and records what was asked.
class StandInServices : public MainWindowServices {
public:
    bool hasUploadChannel(char category, int reportIndex) override
    {
        ++channelQuestions;
        // Category 'C' with index 2 looks for "C_2"; with channelKeys empty the answer is false.
        return channelKeys.contains(QStringLiteral("%1_%2").arg(QLatin1Char(category)).arg(reportIndex));
    }
    void addUploadTask(const SubjectInfo &subject, const TestInfo &test) override
    {
        uploads.append(qMakePair(subject, test));
    }
    bool currentAudiometerTest(QString &subjectId, QString &testNumber) override
    {
        ++testQuestions;
        // With no audiometer open the caller's strings stay untouched, though the question is
        // counted.
        if (!audiometerOpen)
            return false;
        subjectId = openSubjectId;
        testNumber = openTestNumber;
        return true;
    }
    void backToSelectSubject() override { ++backToSelection; }

    QStringList channelKeys;
    bool audiometerOpen = false;
    QString openSubjectId;
    QString openTestNumber;
    int channelQuestions = 0;
    int testQuestions = 0;
    int backToSelection = 0;
    QList<QPair<SubjectInfo, TestInfo>> uploads;
};

// Installs the stand-in for as long as the object lives.
struct ServicesInUse {
    explicit ServicesInUse(MainWindowServices *s) { MainWindowServices::setStandIn(s); }
    ~ServicesInUse() { MainWindowServices::setStandIn(nullptr); }
};

// Once a modal box runs, reads its text and presses the named button.
inline void answerNextBox(const char *button, QString *shownText = nullptr)
{
    // The timer fires inside the event loop the modal box runs. It keeps polling until a box is
    // answered, so shownText must live that long.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, button, shownText] {
        for (QWidget *w : QApplication::allWidgets()) {
            auto *box = qobject_cast<NMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            // The button is found by its object name, not its caption.
            auto *b = box->findChild<QPushButton *>(QString::fromLatin1(button));
            if (!b || !b->isVisible())
                continue;
            // Text is appended, one line per visible label that has text, so a string used twice
            // keeps both boxes' texts.
            if (shownText) {
                for (QLabel *label : box->findChildren<QLabel *>()) {
                    // The box breaks long texts into lines; a text too
                    // long for it stays whole in the tool tip.
                    if (label->isVisible() && !label->text().isEmpty())
                        *shownText += (label->toolTip().isEmpty() ? label->text()
                                                                  : label->toolTip())
                                          .remove(QLatin1Char('\n'))
                                      + QLatin1Char('\n');
                }
            }
            // Stopped before the click, because the click may open another box whose loop would
            // fire this timer again. Deletion is deferred as this handler still belongs to the
            // timer.
            poll->stop();
            poll->deleteLater();
            b->click();
            return;
        }
    });
    poll->start();
}

inline TestInfo storedTest(const QString &number, char category, int subType,
                           const QString &dateTime, const QString &sn = QString())
{
    TestInfo t;
    t.testNumber = number;
    t.testDevCategroy = category;
    t.subType = subType;
    t.testDateTime = dateTime;
    t.testDevSN = sn;
    t.testDoctor = QStringLiteral("doc");
    t.testDoctorName = QStringLiteral("李医生");
    // Every category other than 'C' gets the second description.
    t.dataDesc = category == 'C' ? QStringLiteral("TEOAE") : QStringLiteral("纯音测听");
    return t;
}
