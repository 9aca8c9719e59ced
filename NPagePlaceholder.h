#pragma once

#include <QFrame>

class QLabel;

// Stands in the main window for a page whose subsystem has not supplied it
// yet, and says which one will.
class NPagePlaceholder : public QFrame {
    Q_OBJECT

public:
    NPagePlaceholder(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QLabel *label;
};
