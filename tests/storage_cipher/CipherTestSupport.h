#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

// A connection opened straight on the engine through the cipher layer, for
// tests that look below the Qt driver.
class RawConnection {
public:
    explicit RawConnection(const QString &path, const QByteArray &key = QByteArray(),
                           bool keyed = true);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Result code of the whole text; errorText() holds the engine's message.
    int exec(const QString &sql);
    // First column of the first row, or an invalid value (see errorText()).
    QVariant scalar(const QString &sql);
    QStringList column(const QString &sql);
    QString errorText() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// Runs the independent implementation of the page cipher; returns its output,
// or a text starting with "FAILED" when it did not run.
QString runReference(const QStringList &arguments);

// integrity_check of a plain file, read by the engine without any key.
QString plainIntegrity(const QString &path);

QByteArray fileBytes(const QString &path);
bool containsPlainHeader(const QString &path);
