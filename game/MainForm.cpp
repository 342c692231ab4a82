/*
 * Shows the launcher window and runs its small event loop. Open sets up the device, canvas, images
 * and fonts, then loads the embedded splash JPEG (turned into an image record), a plain white
 * texture and the embedded font, choosing each at double detail when the display draws at twice
 * the scale. ShowModal puts HandleEvent in front of the event source and repaints only while
 * dirty_ is set; HandleEvent keeps the hover, press, tick and focus flags that Paint reads. Close
 * runs when the loop ends and again from the destructor.
 */
#include "game/MainForm.h"

#include <chrono>

#include "assets/ImageRecord.h"
#include "game/embedded/EmbeddedFiles.h"
#include "platform/Application.h"
#include "platform/sdl/JpegDecoder.h"
#include "platform/PixelFormats.h"

namespace zelkor::game {

namespace {

// An image record of one X8R8G8B8 or A8R8G8B8 picture, the whole picture one pattern.
std::vector<uint8_t> PictureRecord(const TRgbPicture& picture, TColorFormat format) {
    // The header describes one texture exactly the picture's size, holding one pattern that covers
    // all of it; the pixel rows follow it, top row first.
    TMemoryStream s;
    TImageRecordHeader h;
    h.Format = format;
    h.PatternWidth = h.VisibleWidth = h.TextureWidth = picture.Width;
    h.PatternHeight = h.VisibleHeight = h.TextureHeight = picture.Height;
    h.PatternCount = 1;
    h.TextureCount = 1;
    WriteImageRecordHeader(s, h);
    // Four bytes per pixel, so a 630-pixel-wide picture gives 2520-byte rows; Pixels is read
    // row-major at y * Width.
    std::vector<uint8_t> row(size_t(picture.Width) * 4);
    for (int y = 0; y < picture.Height; ++y) {
        NarrowRow(format, &picture.Pixels[size_t(y) * size_t(picture.Width)], row.data(), picture.Width);
        s.Write(row.data(), row.size());
    }
    return s.Data();
}

// Canvas colours are 0xAABBGGRR.
constexpr uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

} // namespace

TMainForm::TMainForm(TSdlEventSource* events) : events_(events) {}

TMainForm::~TMainForm() { Close(); }

bool TMainForm::Open() {
    device_.SetWidth(Width);
    device_.SetHeight(Height);
    device_.SetWindowed(true);
    device_.SetVSync(true);
    device_.SetTitle("Zelkor Chess");
    // Where the game's window will open at twice the size, so does this
    // one, drawn at that resolution from its double-detail splash and font.
    device_.SetSharp(true);
    device_.SetOpenLarge(2048, 1536);
    canvas_.SetPublisher(&device_);
    images_.SetPublisher(&device_);
    fonts_.SetPublisher(&device_);
    fonts_.SetCanvas(&canvas_);
    canvas_.SetAlphaTesting(false);
    // On failure ShowModal calls Close, which releases whatever was set up before this point.
    if (!device_.Initialize()) return false;
    // The splash picture and the font travel inside the program, each at
    // both details.
    const int detail = device_.Device().DetailScale() > 1 ? 2 : 1;
    const std::span<const TEmbeddedFile> splash = SplashPicture();
    // Index 1 is used only at double detail when a second entry exists. With a single entry at
    // double detail, entry 0 is loaded at scale 1.
    const size_t which = detail > 1 && splash.size() > 1 ? 1 : 0;
    TRgbPicture picture;
    std::string error;
    // If decoding or loading fails, splash_ stays null and Paint draws the panel straight onto the
    // black clear colour.
    if (which < splash.size() && DecodeJpeg(splash[which].Bytes.data(), splash[which].Bytes.size(), picture, error)) {
        TMemoryStream record(PictureRecord(picture, TColorFormat::X8R8G8B8));
        splash_ = images_.Add();
        splash_->SetDetailScale(which == 1 ? 2 : 1);
        if (!splash_->LoadFromStream(record)) splash_ = nullptr;
    }
    // An opaque 4x4 white texture, tinted by vertex colours in Gradient. If it cannot load,
    // Gradient falls back to a flat fill.
    TRgbPicture white{4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)};
    TMemoryStream whiteRecord(PictureRecord(white, TColorFormat::A8R8G8B8));
    white_ = images_.Add();
    if (!white_->LoadFromStream(whiteRecord)) white_ = nullptr;
    const std::span<const TEmbeddedFile> font = LauncherFont();
    const size_t fontWhich = detail > 1 && font.size() > 1 ? 1 : 0;
    if (fontWhich < font.size()) {
        TMemoryStream record(std::vector<uint8_t>(font[fontWhich].Bytes.begin(), font[fontWhich].Bytes.end()));
        TGfxFont* f = fonts_.Add();
        f->SetDetailScale(fontWhich == 1 ? 2 : 1);
        f->LoadFromStream(record);
    }
    // Both cursors are freed in Close.
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (SDL_Window* window = device_.Device().Window()) SDL_RaiseWindow(window);
    return true;
}

void TMainForm::Close() {
    if (hand_) SDL_FreeCursor(hand_);
    if (arrow_) SDL_FreeCursor(arrow_);
    // Nulling them after freeing makes the second Close, the one from the destructor, free nothing
    // twice.
    hand_ = arrow_ = nullptr;
    splash_ = white_ = nullptr;
    device_.Finalize();
}

bool TMainForm::ShowModal() {
    // Reset so the window can be shown more than once.
    closed_ = false;
    if (!events_ || !Open()) {
        Close();
        closed_ = true;
        return false;
    }
    TApplication& app = TApplication::Instance();
    // The scene's own handler, installed before the launcher opens, is put back once the loop
    // ends.
    auto previous = events_->OnEvent;
    events_->OnEvent = [this](const SDL_Event& e) { return HandleEvent(e); };
    // Each pass waits at most 50 ms for events, so flags set by HandleEvent are painted on the
    // next pass.
    while (!closed_ && !app.Terminated()) {
        if (dirty_) Paint();
        app.WaitAndProcess(std::chrono::milliseconds(50));
    }
    events_->OnEvent = previous;
    // Undoes the hand or arrow cursor the launcher set.
    if (SDL_Cursor* cursor = SDL_GetDefaultCursor()) SDL_SetCursor(cursor);
    Close();
    return true;
}

void TMainForm::UpdateCursor(int wx, int wy) {
    // Window pixels to the launcher's own (its window may be twice its size).
    int x = wx, y = wy;
    // Without a device the window pixels are used unchanged.
    if (device_.Exists()) device_.Device().WindowToBackBuffer(wx, wy, x, y);
    const bool button = Button1.Contains(x, y), box = CheckBox1.Contains(x, y);
    // A repaint is needed only when the pointer enters or leaves a control.
    if (button != hoverButton_ || box != hoverBox_) dirty_ = true;
    hoverButton_ = button;
    hoverBox_ = box;
    if (SDL_Cursor* c = (button || box) ? hand_ : arrow_) SDL_SetCursor(c);
}

bool TMainForm::HandleEvent(const SDL_Event& e) {
    const uint32_t window = device_.Device().WindowId();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.windowID != window) return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        dirty_ = true;
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.windowID != window) return false;
        UpdateCursor(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
        // Other buttons in this window are claimed but ignored; events for other windows are not
        // ours.
        if (e.button.windowID != window || e.button.button != SDL_BUTTON_LEFT) return e.button.windowID == window;
        UpdateCursor(e.button.x, e.button.y);
        if (hoverButton_) {
            pressed_ = true;
            // Focus follows the control clicked, as Tab and Space use it.
            focus_ = 0;
        }
        if (hoverBox_) {
            checked_ = !checked_;
            focus_ = 1;
        }
        dirty_ = true;
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != window || e.button.button != SDL_BUTTON_LEFT) return e.button.windowID == window;
        UpdateCursor(e.button.x, e.button.y);
        // A click is a press and a release on the button.
        if (pressed_ && hoverButton_) Button1Click();
        // Cleared on every release, so pressing, dragging off the button and releasing there does
        // not click it.
        pressed_ = false;
        dirty_ = true;
        return true;
    case SDL_KEYDOWN:
        if (e.key.windowID != window) return false;
        switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        // Enter closes the window just as Escape does, whatever control has focus.
        case SDLK_ESCAPE: closed_ = true; break;
        // Toggles between 0 and 1.
        case SDLK_TAB: focus_ = 1 - focus_; break;
        case SDLK_SPACE:
            // Space acts on the focused control: 0 clicks the button, 1 flips the tick.
            if (focus_ == 0)
                Button1Click();
            else
                checked_ = !checked_;
            break;
        default: break;
        }
        dirty_ = true;
        return true;
    default: return false;
    }
}

// A vertical gradient: the top corners take `top`, the bottom corners take `bottom`.
void TMainForm::Gradient(const TRect& r, uint32_t top, uint32_t bottom) {
    if (!white_) {
        canvas_.FillRect(r.X, r.Y, r.W, r.H, top, fxBlend);
        return;
    }
    const float l = float(r.X), t = float(r.Y), rr = float(r.X + r.W), b = float(r.Y + r.H);
    // Corners clockwise from the top-left, the same order the colours use.
    const float corners[4][2] = {{l, t}, {rr, t}, {rr, b}, {l, b}};
    const uint32_t colors[4] = {top, top, bottom, bottom};
    canvas_.DrawQuad(white_, 0, corners, colors, fxBlend);
}

void TMainForm::Frame(const TRect& r, uint32_t light, uint32_t dark) {
    // One-pixel edges, light on the top and left and dark on the bottom and right. Swapping the
    // two colours makes the box look sunken, as the pressed button does.
    canvas_.FillRect(r.X, r.Y, r.W, 1, light, fxBlend);
    canvas_.FillRect(r.X, r.Y, 1, r.H, light, fxBlend);
    canvas_.FillRect(r.X, r.Y + r.H - 1, r.W, 1, dark, fxBlend);
    canvas_.FillRect(r.X + r.W - 1, r.Y, 1, r.H, dark, fxBlend);
}

void TMainForm::Label(const std::string& text, int x, int y, uint32_t color) {
    if (TGfxFont* font = fonts_.Font(0)) font->TextOut(text, x, y, color, color, fxBlend);
}

void TMainForm::Paint() {
    // Cleared before drawing, so any event that comes in while drawing asks for another paint.
    dirty_ = false;
    // Replaced on each Paint. The lambda reads the flags when the device renders.
    device_.OnRender = [this](TObject*) {
        if (splash_) canvas_.Draw(splash_, 0, 0, 0, fxCopy);
        // The silver panel, lit from above, with a thin bevel.
        Gradient(Panel1, Rgb(0xD4D4D8), Rgb(0xA8A8AE));
        Frame(Panel1, Rgb(0xF2F2F4), Rgb(0x6E6E74));
        // The start button: raised, lighter under the mouse, sunken while pressed.
        const bool down = pressed_ && hoverButton_;
        const uint32_t top = down ? Rgb(0xB8C4D8) : hoverButton_ ? Rgb(0xFAFCFF) : Rgb(0xF0F0F2);
        const uint32_t bottom = down ? Rgb(0xD8E0EE) : hoverButton_ ? Rgb(0xCFDDF2) : Rgb(0xD0D0D6);
        Gradient(Button1, top, bottom);
        Frame(Button1, down ? Rgb(0x50565E) : Rgb(0x7A8088), down ? Rgb(0xE8ECF2) : Rgb(0x50565E));
        TGfxFont* font = fonts_.Font(0);
        const std::string caption = "Start Zelkor Chess";
        const double width = font ? font->TextWidth(caption) : 0;
        // Centred vertically on the font's glyph height, or 14 without a font. For example, a
        // height of 15 in the 25-pixel button gives textY = Button1.Y + 5.
        const int textY = Button1.Y + (Button1.H - (font && font->GlyphImage() ? int(font->GlyphImage()->UnitHeight()) : 14)) / 2;
        // While pressed the caption shifts one pixel right and down, matching the sunken frame.
        Label(caption, Button1.X + int((Button1.W - width) / 2) + (down ? 1 : 0), textY + (down ? 1 : 0), Rgb(0x101418));
        // The check box: a white square with a dark tick, and its caption.
        const TRect box{CheckBox1.X, CheckBox1.Y + 2, 13, 13};
        Gradient(box, hoverBox_ ? Rgb(0xE8F0FC) : Rgb(0xFFFFFF), Rgb(0xE4E4E8));
        Frame(box, Rgb(0x50565E), Rgb(0x50565E));
        if (checked_) {
            // A tick of two strokes.
            for (int i = 0; i < 3; ++i) canvas_.FillRect(box.X + 3 + i, box.Y + 6 + i, 1, 2, Rgb(0x1A2A40), fxBlend);
            for (int i = 0; i < 5; ++i) canvas_.FillRect(box.X + 6 + i, box.Y + 8 - i, 1, 2, Rgb(0x1A2A40), fxBlend);
        }
        Label(" Run in fullscreen mode", CheckBox1.X + 15, CheckBox1.Y, Rgb(0x101418));
        // The focused control wears a dotted frame.
        const TRect focus = focus_ == 0 ? TRect{Button1.X + 3, Button1.Y + 3, Button1.W - 6, Button1.H - 6}
                                        : TRect{CheckBox1.X + 16, CheckBox1.Y, CheckBox1.W - 16, CheckBox1.H};
        // Every other pixel along each edge, which gives the dotted look.
        for (int x = focus.X; x < focus.X + focus.W; x += 2) {
            canvas_.FillRect(x, focus.Y, 1, 1, Rgb(0x404448), fxBlend);
            canvas_.FillRect(x, focus.Y + focus.H - 1, 1, 1, Rgb(0x404448), fxBlend);
        }
        for (int y = focus.Y; y < focus.Y + focus.H; y += 2) {
            canvas_.FillRect(focus.X, y, 1, 1, Rgb(0x404448), fxBlend);
            canvas_.FillRect(focus.X + focus.W - 1, y, 1, 1, Rgb(0x404448), fxBlend);
        }
    };
    // The clear colour is opaque black. The frame is flipped only if rendering succeeded.
    if (device_.Render(0xFF000000, true)) device_.Flip();
}

} // namespace zelkor::game
