/*
 * Paints into floating-point RGBA canvases whose logical size is multiplied by a scale, so scene
 * code works in scale-1 units while pixels are drawn denser. The process-wide scale is set by
 * ScopedPaintScale and read by PaintScale and SetText, while canvas methods use each canvas's own
 * scale. Shapes become polygons covered with 4 x 4 supersampling and blended as straight-alpha
 * over; Glow brightens additively. SetText renders text with FreeType into a coverage mask, and
 * DrawText layers glow, shadow, outline and fill from it, softened by BlurAlpha. Noise and Fbm
 * supply seeded value noise.
 */
#include "tools/content/artgen/Paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace zelkor::art {

namespace {

// An even-odd crossing test: a ray to the right of (x, y) flips `in` at each edge it crosses, and
// the half-open y test counts a shared vertex once.
bool Inside(const std::vector<Vec2>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[j], b = poly[i];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x)) in = !in;
    }
    return in;
}

// An integer hash of a lattice point and a seed; unsigned arithmetic wraps, so any inputs give a
// repeatable value.
uint32_t Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The process-wide paint scale; it is 1 unless a ScopedPaintScale is alive.
int gPaintScale = 1;

} // namespace

// Scopes nest, each restoring the value it replaced, in reverse order of construction.
ScopedPaintScale::ScopedPaintScale(int scale) : previous_(gPaintScale) { gPaintScale = scale; }
ScopedPaintScale::~ScopedPaintScale() { gPaintScale = previous_; }
int PaintScale() { return gPaintScale; }

// w and h are in logical units; the pixel buffer is w*scale by h*scale, with every pixel set to
// `fill`.
Canvas::Canvas(int w, int h, Rgba fill, int scale)
    : w_(w), h_(h), scale_(scale), pw_(w * scale), ph_(h * scale), px_(size_t(pw_) * size_t(ph_), fill) {}

// Straight-alpha over, with k scaling the source alpha; pixels off the canvas are ignored. A
// source of alpha 0.5 on an opaque destination gives outA = 1 and plain channel means.
void Canvas::Blend(int x, int y, Rgba c, double k) {
    if (x < 0 || y < 0 || x >= pw_ || y >= ph_) return;
    const double a = Clamp01(c.a * k);
    if (a <= 0) return;
    Rgba& d = At(x, y);
    const double outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

// Adds colour scaled by k and caps each channel at 1, leaving alpha unchanged, so it only
// brightens what is already there.
void Canvas::Add(int x, int y, Rgba c, double k) {
    if (x < 0 || y < 0 || x >= pw_ || y >= ph_) return;
    Rgba& d = At(x, y);
    d.r = std::min(1.0, d.r + c.r * k);
    d.g = std::min(1.0, d.g + c.g * k);
    d.b = std::min(1.0, d.b + c.b * k);
}

// The colour function gets each pixel's centre in logical units; for example, pixel 3 at scale 2
// is asked for 1.75.
void Canvas::Paint(const std::function<Rgba(double, double)>& color) {
    const double s = scale_;
    for (int y = 0; y < ph_; ++y)
        for (int x = 0; x < pw_; ++x) Blend(x, y, color((x + 0.5) / s, (y + 0.5) / s));
}

void Canvas::FillPolygon(const std::vector<Vec2>& points, const std::function<Rgba(double, double)>& color) {
    // Fewer than three points cover nothing.
    if (points.size() < 3) return;
    const double s = scale_;
    std::vector<Vec2> pixels;
    pixels.reserve(points.size());
    for (const Vec2& p : points) pixels.push_back({p.x * s, p.y * s});
    // The polygon's pixel bounding box, clipped to the canvas, limits which pixels are sampled.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Vec2& p : pixels) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    for (int y = std::max(0, int(std::floor(y0))); y <= std::min(ph_ - 1, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(std::floor(x0))); x <= std::min(pw_ - 1, int(std::ceil(x1))); ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) n += Inside(pixels, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            if (n) Blend(x, y, color((x + 0.5) / s, (y + 0.5) / s), n / 16.0);
        }
}

void Canvas::FillRoundRect(double x, double y, double w, double h, double r,
                           const std::function<Rgba(double, double)>& color) {
    std::vector<Vec2> pts;
    // Corner centres go clockwise on screen from the top right. Each corner adds 9 points over a
    // quarter turn, 36 in all, starting at the top of the top-right arc.
    const double cx[4] = {x + w - r, x + w - r, x + r, x + r}, cy[4] = {y + r, y + h - r, y + h - r, y + r};
    const double start[4] = {-M_PI / 2, 0, M_PI / 2, M_PI};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= 8; ++i) {
            const double a = start[c] + (M_PI / 2) * i / 8;
            pts.push_back({cx[c] + r * std::cos(a), cy[c] + r * std::sin(a)});
        }
    FillPolygon(pts, color);
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
    std::vector<Vec2> pts;
    // A 64-sided polygon stands in for the ellipse.
    for (int i = 0; i < 64; ++i) pts.push_back({cx + rx * std::cos(i * M_PI / 32), cy + ry * std::sin(i * M_PI / 32)});
    FillPolygon(pts, c);
}

void Canvas::Glow(double cx, double cy, double radius, Rgba c, double strength) {
    // Centre and radius are converted to pixels, and only pixels inside the radius are touched.
    cx *= scale_, cy *= scale_, radius *= scale_;
    for (int y = std::max(0, int(cy - radius)); y < std::min(ph_, int(cy + radius) + 1); ++y)
        for (int x = std::max(0, int(cx - radius)); x < std::min(pw_, int(cx + radius) + 1); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d >= 1) continue;
            // Quadratic falloff: half way out, with strength 1, a quarter of c is added.
            const double k = (1 - d) * (1 - d) * strength;
            Add(x, y, c, k);
        }
}

void Canvas::Vignette(double strength) {
    for (int y = 0; y < ph_; ++y)
        for (int x = 0; x < pw_; ++x) {
            // Offsets from the centre as fractions of the canvas, weighted more heavily in y than
            // in x.
            const double dx = (x + 0.5) / pw_ - 0.5, dy = (y + 0.5) / ph_ - 0.5;
            // k is 1 at the centre and falls to 1 - strength where 1.6 times the weighted distance
            // reaches 1. Every corner lies past that point (0.83 * 1.6 > 1), and alpha is left
            // unchanged.
            const double k = 1 - strength * std::pow(Clamp01(std::hypot(dx * 1.1, dy * 1.25) * 1.6), 2.2);
            Rgba& p = At(x, y);
            p.r *= k, p.g *= k, p.b *= k;
        }
}

void Canvas::StrokeLine(double x0, double y0, double x1, double y1, double width, Rgba c) {
    // The 1e-9 floor avoids division by zero for a zero-length line, whose four corners then
    // coincide and cover nothing.
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(1e-9, std::hypot(dx, dy));
    // (nx, ny) is half the width along the line's normal; the corners straddle the segment, with
    // square ends flush at the endpoints.
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Canvas::Draw(const Canvas& o, int x, int y, double opacity) {
    // Only the offset is scaled. o's pixels are copied one to one, so sizes match only when o has
    // this canvas's scale.
    x *= scale_, y *= scale_;
    for (int j = 0; j < o.ph_; ++j)
        for (int i = 0; i < o.pw_; ++i) Blend(x + i, y + j, o.At(i, j), opacity);
}

void Canvas::Shadow(const Canvas& shape, int x, int y, double blur, Rgba c) {
    x *= scale_, y *= scale_, blur *= scale_;
    // Padding of three blur radii plus one keeps the blurred edge from being cut off, since the
    // three box passes spread alpha about 3r.
    const int pad = int(std::ceil(blur * 3)) + 1;
    const int w = shape.pw_ + 2 * pad, h = shape.ph_ + 2 * pad;
    std::vector<double> alpha(size_t(w) * size_t(h), 0);
    for (int j = 0; j < shape.ph_; ++j)
        for (int i = 0; i < shape.pw_; ++i) alpha[size_t(j + pad) * size_t(w) + size_t(i + pad)] = shape.At(i, j).a;
    BlurAlpha(alpha, w, h, blur);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) Blend(x + i - pad, y + j - pad, c, alpha[size_t(j) * size_t(w) + size_t(i)]);
}

// Stores the straight-alpha channels as they are, with no sRGB conversion.
TPixelSheet Canvas::ToSheet() const {
    TPixelSheet s;
    s.Width = pw_;
    s.Height = ph_;
    s.Pixels.reserve(px_.size());
    auto byte = [](double v) { return uint32_t(std::lround(Clamp01(v) * 255)); };
    for (const Rgba& p : px_) s.Pixels.push_back(byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b));
    return s;
}

// Reads a w x h region starting at (sx, sy), which must lie inside the sheet, into a canvas of
// scale 1 with channels divided by 255.
Canvas Canvas::FromSheet(const TPixelSheet& sheet, int sx, int sy, int w, int h) {
    Canvas c(w, h, {0, 0, 0, 0}, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = sheet.Pixels[size_t(sy + y) * size_t(sheet.Width) + size_t(sx + x)];
            c.At(x, y) = {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, (v >> 24) / 255.0};
        }
    return c;
}

// Value noise: hashed values at integer lattice points, blended with the smoothstep 3t^2 - 2t^3.
// Results lie in 0 to 1 and repeat for equal x, y and seed.
double Noise(double x, double y, int seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    auto h = [&](int i, int j) { return (Hash(xi + i, yi + j, seed) & 0xFFFFFF) / double(0xFFFFFF); };
    return (h(0, 0) * (1 - u) + h(1, 0) * u) * (1 - v) + (h(0, 1) * (1 - u) + h(1, 1) * u) * v;
}

// Each octave multiplies the frequency by 2.03 and halves the amplitude. Dividing by the amplitude
// sum keeps the result in 0 to 1; for example, 4 octaves give a norm of 0.9375.
double Fbm(double x, double y, int octaves, int seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, seed + o * 101);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

void BlurAlpha(std::vector<double>& a, int w, int h, double radius) {
    // The window is 2r + 1 samples, with r at least 1; three box passes approximate a Gaussian.
    const int r = std::max(1, int(std::lround(radius)));
    std::vector<double> tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            double sum = 0;
            // Indices are clamped, so border values repeat outside the edge; the running sum then
            // slides by adding the next sample and dropping the oldest.
            for (int x = -r; x <= r; ++x) sum += a[size_t(y) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                tmp[size_t(y) * size_t(w) + size_t(x)] = sum / (2 * r + 1);
                sum += a[size_t(y) * size_t(w) + size_t(std::clamp(x + r + 1, 0, w - 1))] -
                       a[size_t(y) * size_t(w) + size_t(std::clamp(x - r, 0, w - 1))];
            }
        }
        // The vertical pass reads tmp and writes back into a, completing one of the three passes.
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int y = -r; y <= r; ++y) sum += tmp[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(x)];
            for (int y = 0; y < h; ++y) {
                a[size_t(y) * size_t(w) + size_t(x)] = sum / (2 * r + 1);
                sum += tmp[size_t(std::clamp(y + r + 1, 0, h - 1)) * size_t(w) + size_t(x)] -
                       tmp[size_t(std::clamp(y - r, 0, h - 1)) * size_t(w) + size_t(x)];
            }
        }
    }
}

// Returns an empty mask, with every size 0, if FreeType or the font fails to load.
TextMask SetText(const std::string& fontFile, int size, const std::string& text, double tracking) {
    TextMask m;
    // Uses the global paint scale, so the mask is rendered at the density of the canvases being
    // painted.
    m.scale = PaintScale();
    const int pixelSize = size * m.scale;
    tracking *= m.scale;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, fontFile.c_str(), 0, &face)) {
        if (lib) FT_Done_FreeType(lib);
        return m;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // FreeType metrics are 26.6 fixed point, so >> 6 keeps whole pixels; the descender is
    // negative, hence the sign flip.
    const int ascender = int(face->size->metrics.ascender >> 6), descender = int(-(face->size->metrics.descender >> 6));
    // First the width, then the glyphs.
    double pen = 0;
    int maxRight = 1;
    // The measuring pass: the width must hold each glyph's right ink edge and the final pen
    // position, each with 2 pixels spare. Characters that fail to load are skipped in both passes.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT)) continue;
        maxRight = std::max(maxRight, int(pen + double(face->glyph->metrics.horiBearingX >> 6) +
                                          double(face->glyph->metrics.width >> 6)) + 2);
        pen += double(face->glyph->advance.x >> 6) + tracking;
    }
    m.pixelWidth = std::max(maxRight, int(pen) + 2);
    m.pixelHeight = ascender + descender + 2;
    // The logical size rounds up: a mask 101 pixels wide at scale 2 is 51 units wide.
    m.width = (m.pixelWidth + m.scale - 1) / m.scale;
    m.height = (m.pixelHeight + m.scale - 1) / m.scale;
    // One pixel of headroom above the ascender. The logical baseline rounds to nearest, so pixel
    // 15 at scale 2 gives 8.
    const int baseline = ascender + 1;
    m.baseline = (baseline + m.scale / 2) / m.scale;
    m.coverage.assign(size_t(m.pixelWidth) * size_t(m.pixelHeight), 0);
    pen = 0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        const int ox = int(std::lround(pen)) + face->glyph->bitmap_left, oy = baseline - face->glyph->bitmap_top;
        for (int y = 0; y < int(b.rows); ++y)
            for (int x = 0; x < int(b.width); ++x) {
                const int px = ox + x, py = oy + y;
                if (px < 0 || py < 0 || px >= m.pixelWidth || py >= m.pixelHeight) continue;
                double& c = m.coverage[size_t(py) * size_t(m.pixelWidth) + size_t(px)];
                // Where glyphs overlap, the larger coverage is kept instead of adding the two.
                c = std::max(c, b.buffer[y * b.pitch + x] / 255.0);
            }
        pen += double(face->glyph->advance.x >> 6) + tracking;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return m;
}

void DrawText(Canvas& canvas, const TextMask& t, int x, int y, const TextStyle& style) {
    // Everything in the mask's pixels.
    const double scale = t.scale;
    // The style is given in logical units; a copy is multiplied into mask pixels.
    TextStyle s = style;
    s.outlineWidth *= scale, s.shadowBlur *= scale, s.glowRadius *= scale, s.shadowX *= scale, s.shadowY *= scale;
    x *= t.scale, y *= t.scale;
    const int tw = t.pixelWidth, th = t.pixelHeight;
    // The padding must fit the outline, three radii of either blur and the shadow's offset, plus 4
    // spare pixels.
    const int pad = int(std::ceil(std::max({s.outlineWidth, s.shadowBlur * 3, s.glowRadius * 3}))) + 4 +
                    int(std::ceil(std::max(std::abs(s.shadowX), std::abs(s.shadowY))));
    const int w = tw + 2 * pad, h = th + 2 * pad;
    std::vector<double> cover(size_t(w) * size_t(h), 0);
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i) cover[size_t(j + pad) * size_t(w) + size_t(i + pad)] = t.coverage[size_t(j) * size_t(tw) + size_t(i)];
    // The outline: the text grown by its width.
    std::vector<double> grown = cover;
    if (s.outlineWidth > 0) {
        // Soft dilation: each neighbour within r counts with weight clamp(width + 0.5 - distance).
        // For a width of 2, a neighbour 2 pixels away counts half and one 2.5 away counts nothing.
        const int r = int(std::ceil(s.outlineWidth));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                double best = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int ni = i + dx, nj = j + dy;
                        if (ni < 0 || nj < 0 || ni >= w || nj >= h) continue;
                        best = std::max(best, cover[size_t(nj) * size_t(w) + size_t(ni)] * Clamp01(s.outlineWidth + 0.5 - std::hypot(dx, dy)));
                    }
                grown[size_t(j) * size_t(w) + size_t(i)] = best;
            }
    }
    // Paints one alpha layer in colour c; the offsets are truncated to whole pixels.
    auto paintLayer = [&](const std::vector<double>& a, Rgba c, double ox, double oy) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const double k = a[size_t(j) * size_t(w) + size_t(i)];
                if (k > 0) canvas.Blend(x + i - pad + int(ox), y + j - pad + int(oy), c, k);
            }
    };
    // Layers go back to front: glow, shadow, outline, then the fill on top. Glow and shadow start
    // from the grown coverage, so they include the outline.
    if (s.glowRadius > 0) {
        std::vector<double> glow = grown;
        BlurAlpha(glow, w, h, s.glowRadius);
        paintLayer(glow, s.glow, 0, 0);
    }
    if (s.shadow.a > 0) {
        std::vector<double> shadow = grown;
        if (s.shadowBlur > 0) BlurAlpha(shadow, w, h, s.shadowBlur);
        paintLayer(shadow, s.shadow, s.shadowX, s.shadowY);
    }
    if (s.outlineWidth > 0) paintLayer(grown, s.outline, 0, 0);
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i) {
            const double a = t.coverage[size_t(j) * size_t(tw) + size_t(i)];
            // The fill colour function gets the position as fractions of the mask's width and
            // height, with 0 at the left or top.
            if (a > 0) canvas.Blend(x + i, y + j, s.fill(double(i) / tw, double(j) / th), a);
        }
}

} // namespace zelkor::art
