/*
 * Gathers 2D points and coloured or textured quads into vertex and index lists, and hands each
 * batch to the graphics device in one draw. Prepare ends a batch when the cache would overflow or
 * when the primitive kind, blend effect or texture changes, then applies the new state to the
 * device. HandleNotice ties all this to the device's lifecycle: buffers are reserved on initialize
 * and freed on finalize, and device state is set again after a reset or at a scene's start. The
 * pending batch is drawn when a scene ends.
 */
#include "render/Gfx2D.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "render/GfxImages.h"

namespace zelkor {

int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

TGfx2D::TGfx2D() = default;

TGfx2D::~TGfx2D() = default;

// Takes effect only before the buffers are reserved, like the cache size.
void TGfx2D::SetAlphaTesting(bool value) {
    if (!holdsBuffers_) alphaTesting_ = value;
}

void TGfx2D::SetVertexCache(int value) {
    if (holdsBuffers_) return;
    // Rounds up to a multiple of four, then clamps to 512..65536. For example, 1001 becomes 1004
    // and 100 becomes 512. The top bound keeps a quad's last index, at most 65532 + 3, within
    // uint16_t.
    value = (value + 3) / 4 * 4;
    vertexCache_ = std::clamp(value, 512, 65536);
}

// Null when the publisher is not a TGfxDevice or its device does not exist yet; every drawing path
// checks this.
TGraphicsDevice* TGfx2D::Device() const {
    auto* device = dynamic_cast<TGfxDevice*>(Publisher());
    return device && device->Exists() ? &device->Device() : nullptr;
}

bool TGfx2D::HandleNotice(TGfxMessage message) {
    switch (message) {
    case TGfxMessage::msgInitialize:
        vertices_.reserve(size_t(vertexCache_));
        indices_.reserve(size_t(vertexCache_));
        holdsBuffers_ = true;
        lost_ = false;
        break;
    case TGfxMessage::msgFinalize:
        std::vector<TVertex>().swap(vertices_);
        std::vector<uint16_t>().swap(indices_);
        holdsBuffers_ = false;
        break;
    // Pending vertices are dropped rather than drawn, since the device cannot take them until it
    // is reset.
    case TGfxMessage::msgDeviceLost:
        lost_ = true;
        vertices_.clear();
        indices_.clear();
        break;
    // Device state is gone after a reset, so the next Prepare calls ResetState.
    case TGfxMessage::msgDeviceReset:
        lost_ = false;
        stateFresh_ = false;
        break;
    case TGfxMessage::msgBeginScene: stateFresh_ = false; break;
    case TGfxMessage::msgEndScene: Flush(); break;
    }
    return true;
}

// Puts the device into a known state, then marks effect and texture as unknown so the next Prepare
// sets both again.
void TGfx2D::ResetState() {
    TGraphicsDevice* d = Device();
    if (!d) return;
    d->SetAlphaTest(false);
    d->SetTexture(nullptr);
    d->SetCombine(TTextureCombine::TextureOnly);
    d->SetFilter(antialias_);
    haveEffect_ = false;
    haveTexture_ = false;
    stateFresh_ = true;
}

void TGfx2D::ApplyEffect(uint32_t effect) {
    TGraphicsDevice* d = Device();
    if (!d) return;
    // The effect packs the source factor in bits 0-7, the destination in bits 8-15 and the
    // operation in bits 16-23. The combination 1, 0, 0 is treated as no blending and also turns
    // alpha testing off.
    const int source = int(effect & 0xFF), dest = int((effect >> 8) & 0xFF), op = int((effect >> 16) & 0xFF);
    const bool off = source == 1 && dest == 0 && op == 0;
    d->SetBlend(!off, source, dest, op);
    if (alphaTesting_) d->SetAlphaTest(!off);
    d->SetCombine((effect & fxModulateBit) ? TTextureCombine::Modulate : TTextureCombine::TextureOnly);
    effect_ = effect;
    haveEffect_ = true;
}

// False when nothing can be drawn; otherwise the caller may append `vertices` and `indices` to the
// current batch.
bool TGfx2D::Prepare(TPrimitiveKind kind, int vertices, int indices, uint32_t effect, const TGfxImage* image,
                     int texture) {
    if (!holdsBuffers_ || !Device()) return false;
    if (!stateFresh_) ResetState();
    // For example, with a 512 cache holding 510 vertices, a 4-vertex quad flushes first and starts
    // a new batch.
    const bool full = int(vertices_.size()) + vertices > vertexCache_ || int(indices_.size()) + indices > vertexCache_;
    if (full || (kind_ != kind && !vertices_.empty())) Flush();
    // Every state change flushes first, so the pending batch is drawn with the state it was built
    // under.
    if (!haveEffect_ || effect != effect_) {
        Flush();
        ApplyEffect(effect);
    }
    if (!haveTexture_ || image != image_ || texture != textureIndex_) {
        Flush();
        Device()->SetTexture(image ? image->Texture(texture) : nullptr);
        image_ = image;
        textureIndex_ = texture;
        haveTexture_ = true;
    }
    kind_ = kind;
    return true;
}

void TGfx2D::Flush() {
    TGraphicsDevice* d = Device();
    // Vertices are cleared even when nothing is drawn, so geometry queued while the device was
    // lost is not drawn later.
    if (d && !lost_ && !vertices_.empty()) {
        const bool drawn = d->Draw(kind_, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
        if (drawn) ++submitted_;
    }
    vertices_.clear();
    indices_.clear();
}

void TGfx2D::PutPixel(float x, float y, uint32_t color, uint32_t effect) {
    // Any colour other than opaque white needs the modulate bit so that the vertex colour takes
    // effect.
    if (!Prepare(TPrimitiveKind::Points, 1, 0, effect | (color != 0xFFFFFFFF ? fxModulateBit : 0), nullptr, -1)) return;
    vertices_.push_back(TVertex{x, y, SwapRedBlue(color), 0, 0});
}

void TGfx2D::FillRect(int left, int top, int width, int height, uint32_t color, uint32_t effect) {
    const float l = float(left), t = float(top), r = float(left + width), b = float(top + height);
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    FillQuad(corners, color, effect);
}

void TGfx2D::FillQuad(const float corners[4][2], uint32_t color, uint32_t effect) {
    const uint32_t fx = effect | (color != 0xFFFFFFFF ? fxModulateBit : 0);
    if (!Prepare(TPrimitiveKind::Triangles, 4, 6, fx, nullptr, -1)) return;
    // Indices count from the start of the batch, so the quad's corners are offset by the vertices
    // already queued.
    const auto base = static_cast<uint16_t>(vertices_.size());
    const uint32_t c = SwapRedBlue(color);
    for (int i = 0; i < 4; ++i) vertices_.push_back(TVertex{corners[i][0], corners[i][1], c, 0, 0});
    // Two triangles, 0-1-3 and 1-2-3, share the diagonal from corner 1 to corner 3.
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + i));
}

void TGfx2D::DrawQuad(const TGfxImage* image, int pattern, const float corners[4][2], const uint32_t colors[4],
                      uint32_t effect) {
    TPatternRect r;
    // An image without that pattern draws nothing.
    if (!image || !image->PatternRect(pattern, r)) return;
    const bool white = std::all_of(colors, colors + 4, [](uint32_t c) { return c == 0xFFFFFFFF; });
    const uint32_t fx = effect | (white ? 0 : fxModulateBit);
    if (!Prepare(TPrimitiveKind::Triangles, 4, 6, fx, image, r.Texture)) return;
    const auto base = static_cast<uint16_t>(vertices_.size());
    // Corners run top-left, top-right, bottom-right, bottom-left, so u goes U0, U1, U1, U0 and v
    // goes V0, V0, V1, V1 across them.
    const float u[4] = {r.U0, r.U1, r.U1, r.U0};
    const float v[4] = {r.V0, r.V0, r.V1, r.V1};
    for (int i = 0; i < 4; ++i)  // half a pixel up and left: texels land on pixels
        vertices_.push_back(TVertex{corners[i][0] - 0.5f, corners[i][1] - 0.5f, SwapRedBlue(colors[i]), u[i], v[i]});
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + i));
}

void TGfx2D::Draw(const TGfxImage* image, double x, double y, int pattern, uint32_t effect) {
    if (!image) return;
    const float l = float(x), t = float(y);
    const float r = l + float(image->UnitWidth()), b = t + float(image->UnitHeight());
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    DrawQuad(image, pattern, corners, white, effect);
}

void TGfx2D::DrawScaled(const TGfxImage* image, double x, double y, double scale, int pattern, uint32_t effect) {
    if (!image) return;
    const float l = float(x), t = float(y);
    // The scaled size is rounded to whole pixels: for example, scale 1.5 of a 33-wide image gives
    // 49.5, which rounds to 50.
    const float r = l + float(RoundEven(scale * image->UnitWidth()));
    const float b = t + float(RoundEven(scale * image->UnitHeight()));
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    DrawQuad(image, pattern, corners, white, effect);
}

} // namespace zelkor
