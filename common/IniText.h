#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

// The text of one settings file in Qt's ini format, as the station and the
// files of its earlier versions write it: UTF-8, values in Qt's escaped form
// ("\x5b8b\x4f53", quoted texts, "a, b" lists, "@ByteArray(...)"), keys
// percent-escaped, keys without a group under [General]. A value in Qt's
// streamed form ("@Variant(...)") is decoded only when it holds a number
// type the writer streams; any other reads as its text, never decoded.
//
// Reading keeps the bytes of every group, so that writing gives back a group
// no key of which was changed exactly as it stood, and a changed group
// keeps the lines of its unchanged keys. Groups and keys are written in
// Qt's order (sorted by name, [General] first).
class IniText {
public:
    // Parses bytes; false when a line is neither a group, a key nor a
    // comment (the line is skipped, the rest is read).
    bool parse(const QByteArray &bytes);
    QByteArray serialise() const;

    bool isEmpty() const { return entries.isEmpty(); }
    // Full keys ("Group/Key"), sorted.
    QStringList keys() const { return entries.keys(); }
    bool contains(const QString &key) const { return entries.contains(key); }
    QVariant value(const QString &key) const { return entries.value(key).value; }
    // The value as one text: commas are part of it, never list separators.
    QString text(const QString &key) const;

    // Sets a value; a value that writes exactly as the one stored changes
    // nothing, so its line stays as it was.
    void setValue(const QString &key, const QVariant &value);
    // Removes the key and every key below it ("Group" removes Group/...).
    void remove(const QString &key);

    // Qt's written form of a value (without the key) and of a key.
    static QByteArray escapedValue(const QVariant &value);
    static QByteArray escapedKey(const QString &key);

private:
    struct Entry {
        QVariant value;
        QByteArray raw; // the key's line as read; empty once changed
    };
    static QString sectionOf(const QString &key);
    void touch(const QString &key);

    QMap<QString, Entry> entries;
    QMap<QString, QByteArray> sectionBytes; // each group's lines as read
    QSet<QString> changedSections;
};
