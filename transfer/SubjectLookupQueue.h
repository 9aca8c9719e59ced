#pragma once

#include "common/SubjectInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// One-subject look-ups at the hospital system, served one at a time in the
// order asked. Each look-up has a deadline from its send time; a reply is
// for the look-up outstanding only when it names that subject number. A found
// subject goes to the page that asked, chosen by its object name; a page
// destroyed meanwhile gets nothing.
class SubjectLookupQueue : public QObject {
    Q_OBJECT
public:
    enum Source { NoSource = 0, HL7Source = 1, DBSource = 2 };
    using Receiver = std::function<void(QObject *asker, const SubjectInfo &subject)>;

    static constexpr int lookupTimeoutMs = 10000;

    explicit SubjectLookupQueue(QObject *parent = nullptr);

    void setSource(int source) { subjectSource = source; }
    void setTimeoutMs(int ms) { timeoutMs = ms; }
    void setClock(std::function<qint64()> clock);
    // The call that hands a found subject to pages of this object name.
    void setReceiver(const QString &objectName, const Receiver &receiver);

    void ask(const QString &subjectNum, QObject *asker);
    void subjectReturned(bool ok, const SubjectInfo &subject, const QString &err);
    void expireDue();

    QStringList pendingNumbers() const;
    bool isBusy() const { return busy; }

    // The remote database's subject row (SubjectNum, LastName, Name, Sex,
    // Birthday "yyyy-MM-dd", Phone, Addr, Identity, Allergy, Remark,
    // CreateDT) as a subject with a new id; its sex read as the batch import
    // reads it.
    static SubjectInfo subjectFromRemoteRow(const QStringList &row);

signals:
    void signal_requestHL7(QString subjectNum);
    void signal_requestDB(QString subjectNum);
    // The HL7 look-up of that number ran out of time: the link must not
    // send it later, when it would answer no one.
    void signal_cancelHL7(QString subjectNum);
    // The notice to show the operator.
    void signal_lookupFailed(QString message);

private:
    struct Request {
        QString number;
        QPointer<QObject> asker;
    };

    void sendHead();
    void endHead();
    void fail(const QString &number, const QString &reason);

    int subjectSource = NoSource;
    int timeoutMs = lookupTimeoutMs;
    std::function<qint64()> clock;
    QList<Request> pending;
    bool busy = false;
    qint64 deadline = 0;
    QTimer *deadlineTimer = nullptr;
    QHash<QString, Receiver> receivers;
};
