#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

// The HL7 receiver the link tests talk to: hl7peer.py, an MLLP server on
// Debian's python3-hl7, started on a port the system picks. Received
// messages come back as parsed by python-hl7.
class Hl7Peer : public QObject {
    Q_OBJECT
public:
    // One message as python-hl7 read it.
    struct Message {
        QJsonObject json;
        QString raw() const { return json.value(QStringLiteral("raw")).toString(); }
        QJsonArray segments() const { return json.value(QStringLiteral("segments")).toArray(); }
        QStringList segmentNames() const;
        int count(const QString &name) const;
        // The n-th segment of that name (0 first); empty when there is none.
        QJsonObject segment(const QString &name, int n = 0) const;
        // Field text as sent, and a subcomponent as python-hl7 unescaped it.
        static QString field(const QJsonObject &segment, int field);
        static QString value(const QJsonObject &segment, int field, int component = 0,
                             int subcomponent = 0);
        static int repeats(const QJsonObject &segment, int field);
    };

    explicit Hl7Peer(QObject *parent = nullptr);
    ~Hl7Peer() override;

    bool start();
    quint16 port() const { return listenPort; }

    void command(const QJsonObject &cmd);
    // Waits for the next event of that name, up to timeout ms; events before
    // it of other names are kept for later waits.
    bool waitEvent(const QString &name, int timeoutMs = 30000, QJsonObject *event = nullptr);
    bool waitMessage(Message &message, int timeoutMs = 30000);
    // Events of that name received so far and not yet taken.
    int pending(const QString &name) const;
    // Every event received so far, taken or not, in the order the peer
    // wrote them.
    const QList<QJsonObject> &log() const { return everyEvent; }
    // Returns once every event the peer wrote before now has been received.
    void sync();

private:
    void readOutput();
    bool takeEvent(const QString &name, QJsonObject *event);

    QProcess process;
    QByteArray partial;
    QList<QJsonObject> events;
    QList<QJsonObject> everyEvent;
    quint16 listenPort = 0;
};
