/*
 * Animates the splash by copying the movie's current frame into its pixmap every 100 ms.
 */
#include "NSplashScreen.h"

#include <QMovie>
#include <QTimer>

NSplashScreen::NSplashScreen(const QString &gifPath) : QSplashScreen(QPixmap(), Qt::WindowFlags())
{
    movie = new QMovie(gifPath, QByteArray(), this);
    movie->start();
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &NSplashScreen::slot_update);
    timer->start(100);
}

NSplashScreen::NSplashScreen(const QPixmap &pixmap) : QSplashScreen(pixmap, Qt::WindowFlags())
{
}

// Needs the movie, which only the GIF constructor creates; a splash built from a pixmap has no
// timer to call this.
void NSplashScreen::slot_update()
{
    setPixmap(movie->currentPixmap());
    repaint();
}

void NSplashScreen::drawContents(QPainter *painter)
{
    QSplashScreen::drawContents(painter);
}
