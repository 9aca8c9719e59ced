#pragma once

// Files a hostile or careless user can name where the station reads a
// picture: a FIFO, an SVG that names another picture, a format the file
// dialogs do not offer; and pictures of a colour and size to look for.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace HostilePictures {

// A real picture of one colour; one-bit pictures stay small in memory too,
// so a test can afford one over the limit that a plain reader would decode.
inline bool writeSolid(const QString &path, int width, int height, QRgb colour,
                       const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline bool writeMono(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    return image.save(path, "PNG");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// An SVG of 100 x 100 that draws the picture it names over its whole area:
// a plain reader loads that picture at its full size.
inline QByteArray svgNaming(const QString &href)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                          "height=\"100\"><image x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                          "xlink:href=\"%1\"/></svg>")
        .arg(href.toHtmlEscaped())
        .toUtf8();
}

// A GIF of one white pixel: a format Qt reads that the file dialogs do not offer.
inline QByteArray gifPixel()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                      "\x02\x02\x44\x01\x00;",
                      43);
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs work that must not wait on the FIFO. Should it still run after the
// time, a writer opens and closes the FIFO until it ends (each close ends
// a reader's wait), and false tells the test it waited.
template <typename Work>
bool endsWithoutWaitingOn(const QString &fifo, Work work, int milliseconds = 5000)
{
    auto running = std::async(std::launch::async, work);
    if (running.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready) {
        running.get();
        return true;
    }
    // Every open of the FIFO waits again.
    do {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    } while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    running.get();
    return false;
}

// For work that must run in the GUI thread (widgets): a watcher that, after
// the time, ends every wait on the FIFO until finish(); finish() tells
// whether it had to.
class FifoWatch {
public:
    explicit FifoWatch(const QString &fifo, int milliseconds = 5000)
        : path(QFile::encodeName(fifo)), watcher([this, milliseconds] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
              while (!finished && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              while (!finished) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      waited = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~FifoWatch() { finish(); }
    bool finish()
    {
        finished = true;
        if (watcher.joinable())
            watcher.join();
        return !waited;
    }

private:
    QByteArray path;
    std::atomic<bool> finished{false};
    std::atomic<bool> waited{false};
    std::thread watcher;
};

} // namespace HostilePictures
