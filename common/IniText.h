#pragma once

#include <QByteArray>
#include <QMap>
#include <QVector>
#include <QString>
#include <QVariant>

// The text of one settings file in Qt's ini format, as the station and the
// files of its earlier versions write it: UTF-8, values in Qt's escaped form
// ("\x5b8b\x4f53", quoted texts, "a, b" lists, "@ByteArray(...)"), keys
// percent-escaped, keys without a group under [General]. A value in Qt's
// streamed form ("@Variant(...)") is decoded only when it holds a number
// type the writer streams; any other reads as its text, never decoded.
//
// Read as Qt's reader reads the format (the same lines, keys and groups,
// and the same line wins where a key is given twice), and written back
// byte for byte: a save changes only the lines of the keys it sets or
// removes. A key set anew goes into its group (made where needed) at its
// place in Qt's order (sorted by name, [General] first), so a file the
// station writes from nothing is the file Qt's writer gives. A byte-order
// mark stays the file's first bytes and every group line stays at the start
// of its line; a last line left unfinished (a quote left open, a backslash
// at the very end) is finished, its value as read, before a line is written
// after it.
class IniText {
public:
    // Parses bytes; false where Qt's reader finds a format error (a line
    // that is neither a group, a key nor a comment, a group line without its
    // "]"): such a line is read as Qt reads it and kept as it stands.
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
    enum class Kind { Other, Header, Key, Unread };
    // A run of the file's bytes: one logical line that opens a group, gives
    // a key or is no line a reader takes (Unread), or whatever stands
    // between such lines (comments, blank lines, line ends).
    struct Piece {
        QByteArray bytes;
        Kind kind = Kind::Other;
        QString name; // the group a header opens as Qt names it ("", "Name/"); a key's full key
        int equals = -1; // in a key's line
    };
    struct Entry {
        QVariant value;
        int piece; // the line Qt takes the value from
        bool asRead; // false once set here
    };
    static QVariant valueOf(const Piece &piece, bool splitLists);
    void splice(int at, int removed, const QVector<Piece> &with);
    void insertKey(const QString &key, const QVariant &value);
    void insertBefore(int piece, QVector<Piece> lines);
    void insertAfter(int piece, QVector<Piece> lines);
    void removePiece(int piece);
    void finishLastLine();
    bool takesTheMark(int piece) const;
    // The file's bytes after its byte-order mark.
    QByteArray body() const;

    QByteArray mark; // a UTF-8 byte-order mark, or nothing
    QVector<Piece> pieces;
    QMap<QString, Entry> entries;
};
