/*
 * Loads bitmap fonts and draws text with them. A font reads a record header with its glyph table,
 * then the glyph sheet into its own TGfxImage, and counts as loaded only when both succeed.
 * TextOut and TextWidth share Walk, which applies colour codes and moves the pen, so drawn text
 * and measured width agree. DrawGlyph turns each glyph into stacked quads on the list's canvas,
 * one per style layer. TGfxFonts owns the fonts, names them and drops them all when the device is
 * finalised.
 */
#include "render/GfxFonts.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace zelkor {

namespace {

// Eight hexadecimal digits; false when any is not one.
bool ParseHex8(std::string_view digits, uint32_t& value) {
    // Only the first eight characters are read; on failure value is left untouched. "FF0000FF"
    // gives 0xFF0000FF.
    if (digits.size() < 8) return false;
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = digits[size_t(i)];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | uint32_t(d);
    }
    value = v;
    return true;
}

uint32_t WithAlpha(uint32_t color, double opacity) {
    // Opacity is clamped to 0..1 and replaces the alpha byte: 0.5 gives 127.5, rounded to 128, so
    // 0x80.
    const double a = std::clamp(opacity, 0.0, 1.0) * 255.0;
    return (color & 0x00FFFFFFu) | (uint32_t(std::lround(a)) << 24);
}

} // namespace

TGfxFont::TGfxFont(TGfxFonts* owner) : owner_(owner) {}

TGfxFont::~TGfxFont() = default;

void TGfxFont::SetDetailScale(int scale) {
    detail_ = scale >= 1 ? scale : 1;
    if (image_) image_->SetDetailScale(detail_);
}

bool TGfxFont::LoadFromAssetDb(std::string_view key, TAssetDb& archive, TAlphaLevel alpha, TGfxQuality quality) {
    if (loaded_) return false;
    if (!archive.EnsureOpen()) {
        lastError_ = archive.LastError();
        return false;
    }
    const int index = archive.IndexOf(key);
    if (index < 0) {
        lastError_ = "no record '" + std::string(key) + "'";
        return false;
    }
    if (archive.RecordType(index) != TAssetDb::FontRecordType) {
        lastError_ = "record '" + std::string(key) + "' is no font";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!archive.ReadRecord(key, bytes, MaxFontRecordSize())) {
        lastError_ = archive.LastError();
        return false;
    }
    TMemoryStream stream(std::move(bytes));
    return LoadFromStream(stream, alpha, quality);
}

bool TGfxFont::LoadFromStream(TStream& stream, TAlphaLevel alpha, TGfxQuality quality) {
    if (loaded_) return false;
    TFontRecordHeader header;
    if (!ReadFontRecordHeader(stream, header, lastError_)) return false;
    // The image is built aside and moved in only after it loads, so a failed load leaves the font
    // unloaded and able to try again.
    auto image = std::make_unique<TGfxImage>(owner_);
    image->SetQuality(quality);
    image->SetAlphaLevel(alpha);
    image->SetMipMapping(true);
    image->SetDetailScale(detail_);
    if (!image->LoadFromStream(stream)) {
        lastError_ = image->LastError();
        return false;
    }
    firstChar_ = header.FirstChar & 0xFF;
    glyphSpacing_ = header.GlyphSpacing;
    glyphs_ = std::move(header.Glyphs);
    image_ = std::move(image);
    loaded_ = true;
    lastError_.clear();
    return true;
}

template <class Glyph>
double TGfxFont::Walk(std::string_view text, double x, uint32_t& top, uint32_t& bottom, Glyph glyph) const {
    const double visible = image_ ? image_->UnitWidth() : 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A colour code counts only with at least two characters after it.
        if (colorCodes_ && i + 12 <= text.size()) {
            const std::string_view code = text.substr(i, 2);
            if (code == "#$" || code == "&$" || code == "0x") {
                uint32_t value = 0;
                const bool parsed = ParseHex8(text.substr(i + 2, 8), value);
                if (code == "#$" && parsed) top = value;
                if (code == "&$" && parsed) bottom = value;
                // A "0x" code with bad digits sets top to the current bottom colour; the other two
                // codes keep their colour when the digits are bad. Every code, valid or not,
                // consumes ten characters with the loop's own step.
                if (code == "0x") top = bottom = parsed ? value : bottom;
                i += 9;
                continue;
            }
        }
        // Characters map to glyphs by byte value minus firstChar_: with firstChar_ 32, 'A' (65) is
        // glyph 33.
        const int index = static_cast<unsigned char>(text[i]) - firstChar_;
        double advance;
        if (index < 0 || index >= static_cast<int>(glyphs_.size())) {
            // A character outside the table draws nothing but still moves the pen by
            // missingAdvance_ of the unit width: 0.3 of 20 units is 6.
            advance = missingAdvance_ * visible;
            glyph(-1, x);
        } else {
            advance = glyphs_[size_t(index)].Advance + glyphSpacing_;
            glyph(index, x);
        }
        // Advance and spacing are scaled together: an advance of 10 with extraSpacing_ 2 at scale
        // 1.5 moves the pen 18.
        x += (advance + extraSpacing_) * scale_;
    }
    return x;
}

void TGfxFont::DrawGlyph(TGfx2D& canvas, int index, double x, double y, uint32_t top, uint32_t bottom,
                         uint32_t effect) {
    // The quad is the scaled unit size rounded: a 16-unit glyph at scale 1.5 is 24 pixels wide.
    const float w = float(RoundEven(scale_ * image_->UnitWidth()));
    const float h = float(RoundEven(scale_ * image_->UnitHeight()));
    auto quad = [&](double dx, double dy, uint32_t upper, uint32_t lower) {
        const float l = float(RoundEven(x) + dx), t = float(RoundEven(y) + dy);
        // Italic moves the top edge right and the bottom edge left by an eighth of the unit width,
        // 2 pixels for a 16-unit glyph.
        const float slant = effects_.Has(TFontStyle::feItalic) ? float(image_->UnitWidth()) / 8.0f : 0.0f;
        const float corners[4][2] = {{l + slant, t}, {l + w + slant, t}, {l + w - slant, t + h}, {l - slant, t + h}};
        const uint32_t colors[4] = {upper, upper, lower, lower};
        canvas.DrawQuad(image_.get(), index, corners, colors, effect);
    };
    const bool bold = effects_.Has(TFontStyle::feBold);
    // The shadow is queued first so later layers cover it; bold widens its horizontal offset from
    // 2 to 3 times shadowDistance_.
    if (effects_.Has(TFontStyle::feShadow)) {
        const uint32_t shadow = WithAlpha(shadowColor_, shadowOpacity_);
        quad((bold ? 3 : 2) * shadowDistance_, 2 * shadowDistance_, shadow, shadow);
    }
    // With emboss the glyph moves one pixel up and left, and the emboss colour is drawn one pixel
    // down and right on top of it, at a fixed 0.52 opacity when bold.
    const double shift = effects_.Has(TFontStyle::feEmboss) ? -1 : 0;
    quad(shift, shift, top, bottom);
    if (bold) {
        quad(shift - 1, shift, top, bottom);
        quad(shift + 1, shift, top, bottom);
    }
    if (effects_.Has(TFontStyle::feEmboss)) {
        const uint32_t emboss = WithAlpha(embossColor_, bold ? 0.52 : embossOpacity_);
        quad(1, 1, emboss, emboss);
        if (bold) {
            quad(0, 1, emboss, emboss);
            quad(2, 1, emboss, emboss);
        }
    }
}

void TGfxFont::TextOut(std::string_view text, double x, double y, uint32_t top, uint32_t bottom, uint32_t effect) {
    if (!loaded_ || !image_) return;
    if (!owner_) throw std::runtime_error("TGfxFont: Unassigned Owner property.");
    TGfx2D* canvas = owner_->Canvas();
    if (!canvas) throw std::runtime_error("TGfxFont: Unassigned Owner.Canvas property.");
    // The lambda captures top and bottom by reference, so each glyph is drawn in the colours Walk
    // has set from the codes before it.
    Walk(text, x, top, bottom, [&](int index, double penX) {
        if (index >= 0) DrawGlyph(*canvas, index, penX, y, top, bottom, effect);
    });
}

double TGfxFont::TextWidth(std::string_view text) const {
    if (!loaded_ || !image_) return 0;
    uint32_t top = 0, bottom = 0;
    return Walk(text, 0.0, top, bottom, [](int, double) {});
}

// ---- List --------------------------------------------------------------------------

TGfxFonts::TGfxFonts() = default;

TGfxFonts::~TGfxFonts() { items_.clear(); }

TGfxFont* TGfxFonts::Add() {
    items_.push_back(std::make_unique<TGfxFont>(this));
    char name[16];
    // The counter is never reset and wraps at 100, so after Font99 the names start again at
    // Font00.
    std::snprintf(name, sizeof name, "Font%02d", counter_++ % 100);
    items_.back()->SetName(name);
    return items_.back().get();
}

int TGfxFonts::IndexOf(const TGfxFont* font) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == font) return static_cast<int>(i);
    return -1;
}

void TGfxFonts::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
}

TGfxFont* TGfxFonts::Font(int index) const {
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

bool TGfxFonts::HandleNotice(TGfxMessage message) {
    // Finalising the device destroys every font with its glyph image; the answer is always true,
    // so the broadcast goes on.
    if (message == TGfxMessage::msgFinalize) items_.clear();
    return true;
}

} // namespace zelkor
