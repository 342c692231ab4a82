/*
 * Drives X programs for tests through one Xlib connection opened in the constructor. Window lookup
 * walks the whole window tree matching titles. Pointer and key input go out as XTEST fake events,
 * each followed by XSync so the server has it before the next step, with short sleeps so the
 * program sees each event on its own. Pixels come back through XGetImage. Methods that send
 * ordinary requests need only a display, while pointer and key methods also need XTEST, as Ok()
 * checks.
 */
#include "tools/testing/xdrive/XDriver.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tools/testing/xdrive/MachineLoad.h"

namespace zelkor::xdrive {

namespace {

// Ignores the errors of windows that vanish while being looked at.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The window's title, whether it was stored as Latin-1 or as UTF-8 (the
// bytes as they are: the titles looked for are plain ASCII).
std::string TitleOf(Display* display, Window w) {
    // XGetWMName returns the raw bytes and their count without converting them, so titles compare
    // byte for byte; a window with no name gives an empty string.
    std::string title;
    XTextProperty property{};
    if (XGetWMName(display, w, &property) && property.value) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

} // namespace

TXDriver::TXDriver(const char* name) {
    // A display busy with a program that has just ended may turn a new
    // connection away for a moment.
    for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
        // Up to 50 attempts 100 ms apart, about five seconds, before display_ stays null and the
        // public methods return at once.
        display_ = XOpenDisplay(name);
        // With no name and no DISPLAY there is nothing to wait for, so the first failure ends the
        // loop.
        if (!display_ && !name && !std::getenv("DISPLAY")) break;
        if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display_) return;
    // Xlib's handler is process-wide: errors such as BadWindow for a window that vanished are
    // dropped, and the failing call returns its failure value instead of ending the process.
    XSetErrorHandler(IgnoreErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

TXDriver::~TXDriver() {
    if (display_) XCloseDisplay(display_);
}

// Depth-first over every descendant of `parent`, not only the root's children. A match needs the
// exact title, readable attributes, a viewable state and the requested width and height where
// those are nonzero. Recursion continues into every child whether it matched or not.
void TXDriver::Collect(unsigned long parent, const std::string& title, int width, int height, std::vector<TWindowInfo>& out) {
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent, &root, &parentOut, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        TWindowInfo info;
        info.Id = children[i];
        if (TitleOf(display_, children[i]) == title && Refresh(info) && info.Viewable &&
            (width == 0 || info.Width == width) && (height == 0 || info.Height == height))
            out.push_back(info);
        Collect(children[i], title, width, height, out);
    }
    if (children) XFree(children);
}

std::vector<TXDriver::TWindowInfo> TXDriver::FindWindows(const std::string& title, int width, int height) {
    std::vector<TWindowInfo> found;
    if (!display_) return found;
    // Waits until this connection's earlier requests, such as a resize just sent, are processed
    // before the tree is read.
    XSync(display_, False);
    Collect(DefaultRootWindow(display_), title, width, height, found);
    return found;
}

TXDriver::TWindowInfo TXDriver::WaitForWindow(const std::string& title, int width, int height,
                                              std::chrono::milliseconds limit) {
    TWindowInfo result;
    WaitUntil(
        [&] {
            const auto found = FindWindows(title, width, height);
            if (found.empty()) return false;
            // The first match wins; if none comes before the limit, result keeps Id 0.
            result = found.front();
            return true;
        },
        limit);
    return result;
}

bool TXDriver::Refresh(TWindowInfo& window) {
    XWindowAttributes attributes;
    if (!display_ || !XGetWindowAttributes(display_, window.Id, &attributes)) return false;
    Window child = 0;
    int x = 0, y = 0;
    // Translating the origin to root coordinates accounts for every parent, such as a frame a
    // window manager added.
    XTranslateCoordinates(display_, window.Id, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    window.X = x;
    window.Y = y;
    window.Width = attributes.width;
    window.Height = attributes.height;
    window.Viewable = attributes.map_state == IsViewable;
    return true;
}

void TXDriver::MoveTo(const TWindowInfo& window, int x, int y) {
    if (!Ok()) return;
    // Where the window is now: a program may place its window again after
    // it was found (a busy machine shows it late enough to matter), and a
    // pointer sent to the old place would miss it.
    int rootX = window.X + x, rootY = window.Y + y;
    Window child = 0;
    XWindowAttributes attributes;
    if (window.Id != 0 && XGetWindowAttributes(display_, window.Id, &attributes)) {
        int atX = 0, atY = 0;
        if (XTranslateCoordinates(display_, window.Id, DefaultRootWindow(display_), x, y, &atX, &atY, &child)) {
            rootX = atX;
            rootY = atY;
        }
    }
    // Screen -1 means the pointer's current screen; the motion is absolute, in root coordinates.
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void TXDriver::Click(const TWindowInfo& window, int x, int y) {
    if (!Ok()) return;
    MoveTo(window, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void TXDriver::Drag(const TWindowInfo& window, int x1, int y1, int x2, int y2) {
    if (!Ok()) return;
    MoveTo(window, x1, y1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    // Ten integer steps: from (0,0) to (100,50) the pointer passes (10,5), (20,10) and reaches
    // (100,50) exactly on step 10, where the button is released.
    for (int i = 1; i <= 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        MoveTo(window, x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void TXDriver::Key(const TWindowInfo& window, const std::string& name) {
    if (!Ok()) return;
    std::vector<KeyCode> codes;
    for (size_t start = 0; start <= name.size();) {
        // Searching from one past each part's start makes a leading '+' part of the name:
        // "Control_L+c" gives "Control_L" and "c", "+" gives "+", "Control_L++" gives "Control_L"
        // and "+".
        const size_t plus = name.find('+', start + 1);  // a lone "+" is a key name
        const std::string part = name.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(part.c_str()));
        // An unknown name cancels the whole chord before any key goes down, so none is left held.
        if (code == 0) return;
        codes.push_back(code);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    XSetInputFocus(display_, window.Id, RevertToPointerRoot, CurrentTime);
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Reverse order keeps modifiers held until the chord's last key is up.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
        XSync(display_, False);
    }
}

void TXDriver::Resize(const TWindowInfo& window, int width, int height) {
    if (!display_) return;
    // X rejects a zero width or height, so each is raised to at least 1.
    XMoveResizeWindow(display_, window.Id, 0, 0, unsigned(std::max(1, width)), unsigned(std::max(1, height)));
    XSync(display_, False);
}

void TXDriver::Close(const TWindowInfo& window) {
    if (!display_) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.Id;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window.
    XSendEvent(display_, window.Id, False, NoEventMask, &event);
    XSync(display_, False);
}

bool TXDriver::Resizable(const TWindowInfo& window) {
    if (!display_) return false;
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window.Id, &hints, &supplied)) return true;  // no hints: any size
    // Fixed only when minimum and maximum are both given and equal in both dimensions; a window
    // fixed in width alone still counts as resizable.
    const bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                       hints.min_height == hints.max_height;
    return !fixed;
}

std::string TXDriver::ClipboardText(std::chrono::milliseconds limit) {
    if (!display_) return {};
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // The reply lands in a property of the driver's own name on its own requestor window, so
    // nothing another client uses is overwritten.
    const Atom property = XInternAtom(display_, "ZELKOR_XDRIVE_CLIPBOARD", False);
    // With no owner nobody would answer, so the wait is skipped.
    if (XGetSelectionOwner(display_, clipboard) == None) return {};
    const Window requestor =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display_, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(display_);

    std::string text;
    XEvent event;
    const bool answered = WaitUntil(
        [&] {
            // Only SelectionNotify events for this requestor are taken; one for another selection
            // is dropped and reading continues.
            while (XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event))
                if (event.xselection.selection == clipboard) return true;
            return false;
        },
        limit);
    // An owner that refuses answers with property None, leaving the text empty.
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads up to 1<<20 32-bit units and deletes the property as it reads; only 8-bit data
        // becomes text, so a reply in any other format, such as 32, leaves it empty.
        if (XGetWindowProperty(display_, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            if (format == 8) text.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
    }
    XDestroyWindow(display_, requestor);
    XFlush(display_);
    return text;
}

void TXDriver::SetIconic(unsigned long window, bool iconic) {
    // ICCCM's WM_STATE (state, icon window) and EWMH's hidden state, as a
    // window manager sets them.
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    const long state[2] = {iconic ? IconicState : NormalState, 0};
    XChangeProperty(display_, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    const Atom netState = XInternAtom(display_, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", False);
    // Replaces the whole _NET_WM_STATE list: one atom when iconic, none otherwise, which also
    // clears any other state listed.
    XChangeProperty(display_, window, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hidden),
                    iconic ? 1 : 0);
}

bool TXDriver::WindowManagerRuns() {
    // A window manager following EWMH names its check window on the root.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return found;
}

void TXDriver::Minimize(const TWindowInfo& window) {
    if (!display_) return;
    // A window manager is asked first and given two seconds to make the window not viewable.
    if (WindowManagerRuns()) {
        XIconifyWindow(display_, window.Id, DefaultScreen(display_));
        XSync(display_, False);
        TWindowInfo now = window;
        if (WaitUntil([&] { return Refresh(now) && !now.Viewable; }, std::chrono::seconds(2))) return;
    }
    // Reached without a manager or when it left the window viewable.
    SetIconic(window.Id, true);
    XUnmapWindow(display_, window.Id);
    XSync(display_, False);
}

void TXDriver::Restore(const TWindowInfo& window) {
    if (!display_) return;
    SetIconic(window.Id, false);
    XMapRaised(display_, window.Id);
    XSync(display_, False);
}

std::vector<uint32_t> TXDriver::Capture(const TWindowInfo& window) {
    // Uses the stored size; a window resized since it was found needs Refresh first to be captured
    // whole.
    return CaptureRegion(window, 0, 0, window.Width, window.Height);
}

std::vector<uint32_t> TXDriver::CaptureRegion(const TWindowInfo& window, int x0, int y0, int width, int height) {
    std::vector<uint32_t> pixels;
    if (!display_ || width <= 0 || height <= 0) return pixels;
    XImage* image = XGetImage(display_, window.Id, x0, y0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    // When the server refuses the image, for example for a region reaching past the window, the
    // result stays empty.
    if (!image) return pixels;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | (uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

uint32_t TXDriver::Pixel(const TWindowInfo& window, int x, int y) {
    // A read pixel is masked to 24 bits, so it can never equal this failure value.
    if (!display_) return 0xFFFFFFFFu;
    XImage* image = XGetImage(display_, window.Id, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

bool TXDriver::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    TLoadDeadline deadline(limit);
    for (;;) {
        if (done()) return true;
        // Checks once more after the deadline, so a condition met during the last 20 ms sleep
        // still counts.
        if (deadline.Passed()) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ColorDistance(uint32_t a, uint32_t b) {
    int d = 0;
    // 0x102030 against 0x112A30 differs by 1, 10 and 0 per channel, giving 10.
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

} // namespace zelkor::xdrive
