#include "tools/measure/gfxdemo/SampleContent.h"

#include <cmath>
#include <fstream>

#include "tools/content/pack/ArchiveWriter.h"
#include "tools/content/pack/FontBuilder.h"
#include "tools/content/pack/ImageBuilder.h"

namespace zelkor {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

TPixelSheet Ground(int k) {
    TPixelSheet s;
    s.Width = 1024 * k;
    s.Height = 768 * k;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            const double t = y / (s.Height - 1.0);
            const int stripe = ((x / (32 * k) + y / (32 * k)) % 2) * 10;
            s.Pixels.push_back(Argb(255, int(40 + 60 * t) + stripe, int(50 + 40 * t) + stripe, int(90 - 40 * t) + stripe));
        }
    return s;
}

// Twelve shaded discs with soft edges, six light and six dark.
TPixelSheet Pieces(int k) {
    const int cell = 90 * k;
    TPixelSheet s;
    s.Width = cell * 6;
    s.Height = cell * 2;
    s.Pixels.assign(size_t(s.Width) * size_t(s.Height), 0);
    for (int p = 0; p < 12; ++p) {
        const bool dark = p >= 6;
        const double radius = (20 + (p % 6) * 4) * k;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const double middle = cell / 2.0 - 0.5;
                const double dx = x - middle, dy = y - middle, d = std::sqrt(dx * dx + dy * dy);
                const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
                if (coverage <= 0) continue;
                const double light = std::clamp(1.0 - (dx + dy) / (2.5 * radius), 0.3, 1.4);
                const int base = dark ? 90 : 220;
                s.Pixels[size_t((p / 6) * cell + y) * size_t(s.Width) + size_t((p % 6) * cell + x)] =
                    Argb(int(255 * coverage), int(base * light), int((base - 30) * light), int((base - 70) * light));
            }
    }
    return s;
}

TPixelSheet Checker(int k) {
    TPixelSheet s;
    s.Width = s.Height = 64 * k;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Pixels.push_back(((x / (8 * k) + y / (8 * k)) % 2) ? Argb(255, 200, 200, 200) : Argb(255, 120, 120, 120));
    return s;
}

} // namespace

bool WriteSampleContent(const std::string& folder, const std::string& password, std::string& error, int detail) {
    TArchiveWriter writer;
    writer.SetPassword(password);
    writer.SetIvSource(TArchiveWriter::SeededIvs("demo"));
    auto image = [&](const char* key, const TPixelSheet& sheet, TImageLayout layout) {
        TArchiveEntry e;
        e.Key = key;
        e.Secure = true;
        if (!BuildImageRecord(sheet, layout, e.Bytes, error)) return false;
        writer.Add(std::move(e));
        return true;
    };
    TImageLayout whole;
    TImageLayout cells;
    cells.PatternWidth = cells.PatternHeight = 90 * detail;
    if (!image("ground", Ground(detail), whole) || !image("piece", Pieces(detail), cells) ||
        !image("panel", Checker(detail), whole))
        return false;
    for (const auto& [key, file, size] :
         {std::tuple<const char*, const char*, int>{"font_title", "DejaVuSans-Bold.ttf", 24},
          std::tuple<const char*, const char*, int>{"font_text", "DejaVuSans.ttf", 16}}) {
        TFontSheet font;
        if (!BuildFontSheet(std::string(kFontFolder) + file, size, 32, 126, font, error, detail)) return false;
        TArchiveEntry e;
        e.Key = key;
        e.RecType = 3;
        e.Secure = true;
        if (!BuildFontRecord(font.Header, font.Sheet, font.Layout, e.Bytes, error)) return false;
        writer.Add(std::move(e));
    }
    if (!writer.WriteFile(folder + "/demo.dat", error)) return false;
    std::ofstream def(folder + "/demo.def");
    const std::string scale = detail > 1 ? " scale=\"" + std::to_string(detail) + "\"" : "";
    def << "<?xml version=\"1.0\"?>\n<resources>\n  <group name=\"Content\">\n"
        << "    <image name=\"ground\" source=\"demo.dat\" key=\"ground\" alphalevel=\"none\"" << scale << "/>\n"
        << "    <image name=\"piece\" source=\"demo.dat\" key=\"piece\"" << scale << "/>\n"
        << "    <image name=\"panel\" source=\"demo.dat\" key=\"panel\" quality=\"medium\" alphalevel=\"none\"" << scale
        << "/>\n"
        << "    <font name=\"title\" source=\"demo.dat\" key=\"font_title\"" << scale << "/>\n"
        << "    <font name=\"text\" source=\"demo.dat\" key=\"font_text\"" << scale << "/>\n"
        << "  </group>\n</resources>\n";
    if (!def) {
        error = "cannot write " + folder + "/demo.def";
        return false;
    }
    return true;
}

} // namespace zelkor
