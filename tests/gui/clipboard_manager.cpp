// SPDX-License-Identifier: MIT
// A clipboard manager as the freedesktop convention describes one, just enough for the tests: it
// owns CLIPBOARD_MANAGER, and when a program that ends asks it to SAVE_TARGETS, it takes the
// clipboard's PNG picture and serves it from then on. Prints "ready" once it owns the selection,
// and runs until it is killed. Pictures too large for one property (INCR) are not taken.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct TAtoms {
    Atom Manager, SaveTargets, Clipboard, Targets, Png, Null, Property;
};

TAtoms InternAtoms(Display* display) {
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    return {atom("CLIPBOARD_MANAGER"), atom("SAVE_TARGETS"), atom("CLIPBOARD"),         atom("TARGETS"),
            atom("image/png"),         atom("NULL"),         atom("VISTREL_TEST_SAVED")};
}

void Notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Answers a request for the clipboard it took over: its targets, or the picture.
void Serve(Display* display, const TAtoms& atoms, const XSelectionRequestEvent& request,
           const std::vector<unsigned char>& png) {
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == atoms.Targets) {
        const Atom targets[] = {atoms.Targets, atoms.Png};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 2);
    } else if (request.target == atoms.Png && !png.empty()) {
        XChangeProperty(display, request.requestor, property, atoms.Png, 8, PropModeReplace, png.data(),
                        static_cast<int>(png.size()));
    } else {
        return Notify(display, request, None);
    }
    Notify(display, request, property);
}

std::vector<unsigned char> TakeProperty(Display* display, Window window, const TAtoms& atoms) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    if (XGetWindowProperty(display, window, atoms.Property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        type == atoms.Png && format == 8)
        bytes.assign(data, data + items);
    if (data) XFree(data);
    return bytes;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "clipboard_manager: no X display\n");
        return 1;
    }
    const TAtoms atoms = InternAtoms(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.Manager, window, CurrentTime);
    if (XGetSelectionOwner(display, atoms.Manager) != window) {
        std::fprintf(stderr, "clipboard_manager: another clipboard manager runs\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::optional<XSelectionRequestEvent> saving;
    std::vector<unsigned char> png;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.selection == atoms.Manager) {
            if (event.xselectionrequest.target != atoms.SaveTargets) {
                Notify(display, event.xselectionrequest, None);
                continue;
            }
            // The picture is fetched first; the program that ends waits for the answer.
            saving = event.xselectionrequest;
            XConvertSelection(display, atoms.Clipboard, atoms.Png, atoms.Property, window, CurrentTime);
        } else if (event.type == SelectionRequest) {
            Serve(display, atoms, event.xselectionrequest, png);
        } else if (event.type == SelectionNotify && saving) {
            png = TakeProperty(display, window, atoms);
            XSetSelectionOwner(display, atoms.Clipboard, window, CurrentTime);
            XChangeProperty(display, saving->requestor, saving->property, atoms.Null, 32, PropModeReplace, nullptr, 0);
            Notify(display, *saving, png.empty() ? None : saving->property);
            saving.reset();
        }
    }
}
