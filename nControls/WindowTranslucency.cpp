/*
 * Tells whether translucent windows get composed, and builds the rounded mask. Under X11 the first
 * call opens a separate connection that is kept until exit; the atom is looked up once but its
 * owner at each call, so a compositor started or stopped later is noticed.
 */
#include "nControls/WindowTranslucency.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH).
class CompositorProbe {
public:
    CompositorProbe()
    {
        connection = xcb_connect(nullptr, &screen);
        // xcb_connect returns an object even on failure, so the destructor still has to disconnect
        // it; atom stays XCB_ATOM_NONE.
        if (xcb_connection_has_error(connection))
            return;
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // The 0 has the server create a missing atom, so it is also valid for a compositor that
        // starts later.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr);
        if (reply) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    ~CompositorProbe() { xcb_disconnect(connection); }

    bool compositorRunning() const
    {
        if (xcb_connection_has_error(connection) || atom == XCB_ATOM_NONE)
            return false;
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    }

private:
    xcb_connection_t *connection = nullptr;
    int screen = 0;
    xcb_atom_t atom = XCB_ATOM_NONE;
};

} // namespace

bool translucentWindowsSupported()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    static const CompositorProbe probe;
    return probe.compositorRunning();
}

QRegion roundedRegion(const QRect &rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    // The curve is flattened and rounded to whole pixels, so the mask's corners are stepped.
    return QRegion(path.toFillPolygon().toPolygon());
}
