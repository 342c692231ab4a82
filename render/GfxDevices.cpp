/*
 * Connects the device component to its subscribers and drives the graphics device through opening,
 * frames, recovery and closing. A subscriber joins a publisher's list through SetPublisher, and
 * each side clears its link to the other when it is destroyed. Initialize opens the device,
 * notifies msgInitialize, then fires OnInitialize. Render places OnRender between msgBeginScene
 * and msgEndScene. Flip presents the frame and handles a lost device. Finalize fires OnFinalize,
 * notifies msgFinalize and releases the device last.
 */
#include "render/GfxDevices.h"

#include <algorithm>

namespace zelkor {

// ---- Subscribers ----------------------------------------------------------------

TGfxSubscriber::~TGfxSubscriber() { SetPublisher(nullptr); }

// Setting the publisher it already has returns at once, so a subscriber appears at most once in a
// list; otherwise it leaves the old list before joining the end of the new one, which fixes its
// place in broadcast order.
void TGfxSubscriber::SetPublisher(TGfxPublisher* publisher) {
    if (publisher_ == publisher) return;
    if (publisher_) {
        auto& list = publisher_->subscribers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    publisher_ = publisher;
    if (publisher_) publisher_->subscribers_.push_back(this);
}

bool TGfxSubscriber::HandleNotice(TGfxMessage) { return true; }

// Subscribers that outlive the publisher are detached, so their own destructor does not reach into
// the freed list.
TGfxPublisher::~TGfxPublisher() {
    for (TGfxSubscriber* s : subscribers_) s->publisher_ = nullptr;
}

bool TGfxPublisher::Broadcast(TGfxMessage message) {
    // A subscriber may leave while it is told: walk a copy, skipping those gone.
    const std::vector<TGfxSubscriber*> list = subscribers_;
    for (TGfxSubscriber* s : list) {
        if (std::find(subscribers_.begin(), subscribers_.end(), s) == subscribers_.end()) continue;
        if (!s->HandleNotice(message)) return false;
    }
    return true;
}

// ---- Device -----------------------------------------------------------------------

TGfxDevice::TGfxDevice() = default;

TGfxDevice::~TGfxDevice() { Finalize(); }

TPresentParams TGfxDevice::Params() const {
    TPresentParams p;
    p.Width = width_;
    p.Height = height_;
    p.Windowed = windowed_;
    p.VSync = vsync_;
    p.Hidden = hidden_;
    p.Resizable = resizable_;
    p.Sharp = sharp_;
    p.ShownWidth = shownW_;
    // OpenLarge is on only when both room sizes are positive, so the defaults of 0 leave it off.
    p.OpenLarge = roomW_ > 0 && roomH_ > 0;
    p.RoomWidth = roomW_;
    p.RoomHeight = roomH_;
    p.ShownHeight = shownH_;
    p.Title = title_;
    return p;
}

void TGfxDevice::ResetDevice() {
    if (!Exists()) return;
    // Subscribers hear of the loss before the reset so they can let go of device resources;
    // msgDeviceReset follows only when the reset succeeds, and otherwise lastError_ holds the
    // reason.
    Broadcast(TGfxMessage::msgDeviceLost);
    if (device_.Reset(Params(), lastError_)) Broadcast(TGfxMessage::msgDeviceReset);
}

void TGfxDevice::SetWidth(int value) {
    if (value == width_) return;
    width_ = value;
    ResetDevice();
}

void TGfxDevice::SetHeight(int value) {
    if (value == height_) return;
    height_ = value;
    ResetDevice();
}

void TGfxDevice::SetWindowed(bool value) {
    if (value == windowed_) return;
    windowed_ = value;
    ResetDevice();
}

void TGfxDevice::SetVSync(bool value) {
    if (value == vsync_) return;
    vsync_ = value;
    ResetDevice();
}

void TGfxDevice::SetHardwareTL(bool value) {
    if (value == hardwareTL_) return;
    hardwareTL_ = value;
    ResetDevice();  // vertex processing is the driver's business here; the reset is kept
}

bool TGfxDevice::Initialize() {
    if (Exists()) {
        lastError_ = "the device exists already";
        return false;
    }
    if (!device_.Create(Params(), lastError_)) return false;
    lostNoticeSent_ = false;
    // A refusing subscriber, or a handler that sets success to false, closes the device again
    // through Finalize, which sends msgFinalize to those already started.
    if (!Broadcast(TGfxMessage::msgInitialize)) {
        lastError_ = "a subscriber could not start";
        Finalize();
        return false;
    }
    bool success = true;
    Fire(OnInitialize, this, success);
    if (!success) {
        if (lastError_.empty()) lastError_ = "the initialisation handler failed";
        Finalize();
        return false;
    }
    lastError_.clear();
    return true;
}

void TGfxDevice::Finalize() {
    if (!Exists()) return;
    // The handler runs before subscribers free their resources, and the device goes only after
    // both.
    Fire(OnFinalize, this);
    Broadcast(TGfxMessage::msgFinalize);
    device_.Release();
}

bool TGfxDevice::Render(uint32_t clearColor, bool clear) {
    if (!Exists() || !OnRender) return false;
    if (clear) {
        // 0xAABBGGRR to 0xAARRGGBB.
        const uint32_t argb = (clearColor & 0xFF00FF00u) | ((clearColor & 0xFF) << 16) | ((clearColor >> 16) & 0xFF);
        // Opaque red, 0xFF0000FF here, reaches the device as 0xFFFF0000.
        device_.Clear(argb);
    }
    Broadcast(TGfxMessage::msgBeginScene);
    Fire(OnRender, this);
    Broadcast(TGfxMessage::msgEndScene);
    return true;
}

bool TGfxDevice::Flip() {
    if (!Exists()) return false;
    TPresentResult result = device_.Present();
    if (result == TPresentResult::DeviceLost) {
        // lostNoticeSent_ keeps the loss from being announced again on every later frame while the
        // device stays lost.
        if (!lostNoticeSent_) {
            Broadcast(TGfxMessage::msgDeviceLost);
            lostNoticeSent_ = true;
        }
        // A reset is tried on each flip while the device is lost; false is returned even when it
        // works, since this frame was not shown.
        if (device_.CanReset() && device_.Reset(Params(), lastError_)) {
            if (lostNoticeSent_) {
                Broadcast(TGfxMessage::msgDeviceReset);
                lostNoticeSent_ = false;
            }
        }
        return false;
    }
    if (result == TPresentResult::DriverError) {
        // A driver error that a reset cannot cure closes the device altogether.
        if (!device_.Reset(Params(), lastError_)) Finalize();
        return false;
    }
    return true;
}

} // namespace zelkor
