#pragma once

#include <QSplashScreen>

class QMovie;
class QTimer;

// Start-up splash that plays an animated GIF while the database is upgraded.
class NSplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    explicit NSplashScreen(const QString &gifPath);
    explicit NSplashScreen(const QPixmap &pixmap);

public slots:
    void slot_update();

protected:
    void drawContents(QPainter *painter) override;

private:
    QMovie *movie = nullptr;
    QTimer *timer = nullptr;
};
