#pragma once

#include <QMenu>

// A pop-up menu with the system's flat look: frameless; where a compositor
// runs, translucent with a 4-pixel margin that holds its own drop shadow.
class NMenu : public QMenu {
public:
    explicit NMenu(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
