#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A looping animated GIF (GIF89a) from frames of equal size. Qt reads GIFs
// but cannot write them, so the station's animations are encoded here.
QByteArray encodeAnimatedGif(const QList<QImage> &frames, int delayMs);
