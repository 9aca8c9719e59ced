#pragma once

#include <QByteArray>

#include <memory>

// Another program on the program's X server: a client with a connection and
// a mapped window of its own, which takes the keyboard as a person switching
// to it gives it, and keeps count of what the server sent its window. Used
// by one thread at a time.
class OtherClient {
public:
    explicit OtherClient(const QByteArray &display);
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // False when it could not connect or the server did not map its window.
    bool isOpen() const;
    // Gives the keyboard to its window; true once the server told the
    // window it has it.
    bool takeKeyboard();
    // The presses and releases of the key with this X key code that came to
    // its window so far.
    int pressesOf(unsigned int keyCode);
    int releasesOf(unsigned int keyCode);

private:
    struct Connection;

    void readEvents();

    std::unique_ptr<Connection> x;
};
