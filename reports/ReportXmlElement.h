#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// One element of a report XML document. Attributes keep the order they were
// set in, so the same test always gives the same bytes (Qt's DOM keeps them
// in a hash whose order changes from run to run). Names are written as
// given: receiving systems read names with blanks and leading digits.
class ReportXmlElement {
public:
    explicit ReportXmlElement(const QString &name) : m_name(name) {}

    ReportXmlElement &appendChild(const QString &name);
    void setAttribute(const QString &name, const QString &value);
    void setText(const QString &text);

    const QString &name() const { return m_name; }
    int childCount() const { return int(m_children.size()); }
    const ReportXmlElement &child(int index) const { return *m_children[size_t(index)]; }

    // The document: an XML declaration naming the codec ("UTF-8" or
    // "GB18030"), then the element tree indented by four spaces per level,
    // lines ending in a line feed. Characters XML cannot carry are dropped.
    QByteArray toDocument(const char *codecName) const;

private:
    void write(QString &out, int level) const;

    QString m_name;
    QVector<QPair<QString, QString>> m_attributes;
    bool m_hasText = false;
    QString m_text;
    std::vector<std::unique_ptr<ReportXmlElement>> m_children;
};

// Drops what XML 1.0 cannot carry: control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates.
QString xmlLegalText(const QString &text);
