/*
 * Converts linear colour with straight alpha into packed 8-bit sRGB pixels and copies pictures
 * into sheets.
 */
#include "tools/content/artgen/Image.h"

namespace zelkor::art {

double ToSrgb(double v) {
    v = Clamp01(v);
    // The sRGB transfer: a linear segment below 0.0031308 and a power curve above it. The input is
    // clamped to 0..1 first, while ToLinear applies the inverse without clamping.
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

uint32_t ToArgb(const Pixel& p) {
    auto byte = [](double v) { return uint32_t(std::lround(Clamp01(v) * 255.0)); };
    const uint32_t a = byte(p.a);
    // A pixel whose alpha rounds to 0 becomes 0, whatever its colour.
    if (a == 0) return 0;
    return a << 24 | byte(ToSrgb(p.c.x)) << 16 | byte(ToSrgb(p.c.y)) << 8 | byte(ToSrgb(p.c.z));
}

void PutTile(TPixelSheet& sheet, const Picture& tile, int x0, int y0) {
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            // Pixels that fall outside the sheet are skipped, so a tile may hang over any edge.
            if (sx < 0 || sy < 0 || sx >= sheet.Width || sy >= sheet.Height) continue;
            sheet.Pixels[size_t(sy) * size_t(sheet.Width) + size_t(sx)] = ToArgb(tile.at(x, y));
        }
}

} // namespace zelkor::art
