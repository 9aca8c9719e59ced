#pragma once

#include <QString>

// A threshold typed into a manual-entry table cell: any whole number of
// decibels from -10 to 120 dB HL. An empty cell means no point; anything
// else is refused with the reason, so a typing error never becomes a level.
class ManualThresholdInput {
public:
    enum class Kind { Empty, Level, Refused };

    static ManualThresholdInput parse(const QString &text);

    Kind kind() const { return m_kind; }
    int level() const { return m_level; }
    // Why the text was refused, for the operator; translated.
    QString refusal() const { return m_refusal; }

private:
    Kind m_kind = Kind::Empty;
    int m_level = 0;
    QString m_refusal;
};
