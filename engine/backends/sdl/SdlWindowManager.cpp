// Kept apart: the X11 headers' macros (None, Status, Bool) clash with the engine's names.
#include <SDL.h>
#include <SDL_syswm.h>
#ifdef LUMO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Lumo {

bool HasWindowManager(SDL_Window* window) {
#ifdef LUMO_HAVE_X11
    SDL_SysWMinfo info;
    // SDL checks this version to know which struct layout the caller was built with, so it is set
    // before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    // True asks only for an atom that already exists; None means no client has named it on this
    // server.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window manager following EWMH keeps one window id in this root property, hence the count
    // of 1 below.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) {
        XFree(data);
    }
    return found;
#else
    (void)window;
    return true;
#endif
}

}  // namespace Lumo
