#include "platform/sdl/x11/SelectionText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <climits>
#include <memory>

namespace zelkor {

namespace {

using Clock = std::chrono::steady_clock;

struct TDisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

class TRequestor {
public:
    TRequestor(Display* d, std::chrono::milliseconds patience) : d_(d), patience_(patience) {
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d_, window_, PropertyChangeMask);
        property_ = XInternAtom(d_, "ZELKOR_SELECTION", False);
        incr_ = XInternAtom(d_, "INCR", False);
    }
    ~TRequestor() { XDestroyWindow(d_, window_); }
    TRequestor(const TRequestor&) = delete;
    TRequestor& operator=(const TRequestor&) = delete;

    // Asks the owner for the selection as `target`; false when the owner
    // did not answer in time (`answered` false) or refused it.
    bool Convert(Atom selection, Atom target, bool& answered) {
        XConvertSelection(d_, selection, target, property_, window_, CurrentTime);
        XEvent e;
        answered = NextEvent([&](const XEvent& x) { return x.type == SelectionNotify && x.xselection.requestor == window_; }, e);
        return answered && e.xselection.property != None;
    }

    // The property the owner wrote: its type, format and bytes; deleted
    // once read when `remove`.
    bool Read(bool remove, Atom& type, int& format, std::string& bytes) {
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, window_, property_, 0, LONG_MAX / 4, remove ? True : False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return false;
        const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        bytes.assign(reinterpret_cast<const char*>(data), data ? count * unit : 0);
        if (data) XFree(data);
        return true;
    }

    // An INCR transfer: each piece the owner writes is read and deleted,
    // which asks for the next, until an empty one. Pieces past `limit` are
    // read and dropped.
    TSelectionText ReadIncrements(size_t limit) {
        TSelectionText out;
        // Notices of what happened to the property before now (the owner
        // writing INCR) are no pieces.
        XSync(d_, False);
        XEvent e;
        while (XPending(d_) > 0) XNextEvent(d_, &e);
        XDeleteProperty(d_, window_, property_);
        bool tooLong = false;
        for (;;) {
            const bool sent = NextEvent(
                [&](const XEvent& x) {
                    return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == property_ &&
                           x.xproperty.state == PropertyNewValue;
                },
                e);
            if (!sent) {
                out.Result = TSelectionText::Outcome::Failed;
                out.Error = "the clipboard's owner stopped sending the text";
                return out;
            }
            Atom type = None;
            int format = 0;
            std::string piece;
            if (!Read(true, type, format, piece)) {
                out.Result = TSelectionText::Outcome::Failed;
                out.Error = "the clipboard's text could not be read";
                return out;
            }
            XFlush(d_);
            if (piece.empty()) break;
            if (tooLong || out.Text.size() + piece.size() > limit) {
                tooLong = true;
                out.Text.clear();
                continue;
            }
            out.Text += piece;
        }
        out.Result = tooLong ? TSelectionText::Outcome::TooLong : TSelectionText::Outcome::Text;
        return out;
    }

    Atom Incr() const { return incr_; }
    void Delete() { XDeleteProperty(d_, window_, property_); }

private:
    // The next event that `wanted` accepts, the others on the way dropped
    // (this connection has no other business); false when none comes
    // within `patience`.
    template <class Wanted>
    bool NextEvent(Wanted wanted, XEvent& e) {
        const auto due = Clock::now() + patience_;
        for (;;) {
            while (XPending(d_) > 0) {  // flushes what was asked
                XNextEvent(d_, &e);
                if (wanted(e)) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, int(left));
        }
    }

    Display* d_;
    std::chrono::milliseconds patience_;
    Window window_ = 0;
    Atom property_ = None;
    Atom incr_ = None;
};

} // namespace

TSelectionText ReadSelectionText(const char* display, const char* selection, size_t limit,
                                 std::chrono::milliseconds patience) {
    TSelectionText out;
    std::unique_ptr<Display, TDisplayCloser> d(XOpenDisplay(display));
    if (!d) {
        out.Result = TSelectionText::Outcome::Failed;
        out.Error = "no connection to the display";
        return out;
    }
    const Atom selectionAtom = XInternAtom(d.get(), selection, False);
    if (XGetSelectionOwner(d.get(), selectionAtom) == None) return out;
    TRequestor requestor(d.get(), patience);
    // UTF-8 first; an owner that only has Latin-1 gives it as STRING.
    bool answered = false;
    Atom target = XInternAtom(d.get(), "UTF8_STRING", False);
    bool converted = requestor.Convert(selectionAtom, target, answered);
    if (!converted && answered) {
        target = XA_STRING;
        converted = requestor.Convert(selectionAtom, target, answered);
    }
    if (!answered) {
        out.Result = TSelectionText::Outcome::Failed;
        out.Error = "the clipboard's owner did not answer";
        return out;
    }
    if (!converted) return out;

    Atom type = None;
    int format = 0;
    std::string bytes;
    if (!requestor.Read(false, type, format, bytes)) {
        out.Result = TSelectionText::Outcome::Failed;
        out.Error = "the clipboard's text could not be read";
        return out;
    }
    if (type == requestor.Incr()) return requestor.ReadIncrements(limit);
    requestor.Delete();
    if (format != 8) {
        out.Result = TSelectionText::Outcome::Failed;
        out.Error = "the clipboard holds no text";
        return out;
    }
    if (bytes.size() > limit) {
        out.Result = TSelectionText::Outcome::TooLong;
        return out;
    }
    if (target == XA_STRING) {
        // Latin-1 to UTF-8.
        std::string utf8;
        for (const unsigned char c : bytes) {
            if (c < 0x80) {
                utf8 += char(c);
            } else {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        bytes = std::move(utf8);
    }
    out.Result = TSelectionText::Outcome::Text;
    out.Text = std::move(bytes);
    return out;
}

} // namespace zelkor
