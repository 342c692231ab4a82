/*
 * Holds the X CLIPBOARD selection with a fixed text, using its own display connection and a hidden
 * 1×1 window, and answers requests on a background thread. A text that fits in one piece is sent
 * whole. A longer one goes through the INCR protocol: the size is sent first, then one piece is
 * sent each time the requestor deletes the property, with progress kept per requestor and property
 * in transfers. begun_ and finished_ count transfers, and paused_ holds back replies while events
 * queue. The destructor joins the thread before closing the connection the thread uses.
 */
#include "tools/testing/xdrive/SelectionOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <map>

namespace zelkor {

struct TSelectionOwner::TState {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = None, targets = None, utf8 = None, incr = None;
    // The INCR transfers under way: requestor window and property to the
    // bytes sent so far.
    std::map<std::pair<Window, Atom>, size_t> transfers;
};

TSelectionOwner::TSelectionOwner(const char* display, std::string text, size_t piece)
    : state_(std::make_unique<TState>()), text_(std::move(text)), piece_(std::max<size_t>(piece, 1)) {
    TState& s = *state_;
    s.display = XOpenDisplay(display);
    // Without a display there is no window or thread, and ok_ keeps the value it was given at
    // construction.
    if (!s.display) return;
    s.window = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, 0);
    s.clipboard = XInternAtom(s.display, "CLIPBOARD", False);
    s.targets = XInternAtom(s.display, "TARGETS", False);
    s.utf8 = XInternAtom(s.display, "UTF8_STRING", False);
    s.incr = XInternAtom(s.display, "INCR", False);
    XSetSelectionOwner(s.display, s.clipboard, s.window, CurrentTime);
    ok_ = XGetSelectionOwner(s.display, s.clipboard) == s.window;
    XFlush(s.display);
    thread_ = std::thread([this] { Run(); });
}

TSelectionOwner::~TSelectionOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (state_->display) {
        XDestroyWindow(state_->display, state_->window);
        XCloseDisplay(state_->display);
    }
}

void TSelectionOwner::Run() {
    TState& s = *state_;
    while (!stop_) {
        // The 20 ms poll bounds how long a stop request waits.
        if (paused_ || XPending(s.display) == 0) {
            pollfd p{ConnectionNumber(s.display), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(s.display, &e);
        if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent answer{};
            answer.type = SelectionNotify;
            answer.requestor = r.requestor;
            answer.selection = r.selection;
            answer.target = r.target;
            answer.time = r.time;
            // A requestor that gives no property gets the answer stored under the target atom, as
            // the ICCCM convention provides.
            answer.property = r.property == None ? r.target : r.property;
            if (r.target == s.targets) {
                const Atom offered[] = {s.targets, s.utf8};
                XChangeProperty(s.display, r.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
            } else if (r.target == s.utf8 && text_.size() <= piece_) {
                XChangeProperty(s.display, r.requestor, answer.property, s.utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                ++begun_;
                ++finished_;
            } else if (r.target == s.utf8) {
                // The size first, under INCR; each deletion of the property
                // then asks for the next piece.
                XSelectInput(s.display, r.requestor, PropertyChangeMask);
                // Xlib takes format-32 data as an array of long.
                const long size = long(text_.size());
                XChangeProperty(s.display, r.requestor, answer.property, s.incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                s.transfers[{r.requestor, answer.property}] = 0;
                ++begun_;
            } else {
                // An unsupported target is refused by answering with property None.
                answer.property = None;
            }
            XSendEvent(s.display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
            XFlush(s.display);
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
            const auto at = s.transfers.find({e.xproperty.window, e.xproperty.atom});
            if (at == s.transfers.end()) continue;
            size_t& sent = at->second;
            // Once all bytes are sent, n is 0, and that zero-length write ends the transfer. For
            // example, 10 bytes with a piece size of 4 go as 4, 4, 2, then 0.
            const size_t n = std::min(piece_, text_.size() - sent);
            XChangeProperty(s.display, e.xproperty.window, e.xproperty.atom, s.utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data() + sent), int(n));
            XFlush(s.display);
            if (n == 0) {
                s.transfers.erase(at);
                ++finished_;
            } else {
                sent += n;
            }
        }
    }
}

} // namespace zelkor
