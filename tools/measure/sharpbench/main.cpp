// zelkor-sharpbench: how sharp the game's picture is on large displays, and
// what each content set costs to load.
//
//   zelkor-sharpbench [--data DIR] [--keep DIR]
//   zelkor-sharpbench --load 1|2 [--data DIR]
//
// For full screen on a 1920 x 1080 display (the picture 1440 x 1080),
// maximised on a 2560 x 1600 display (2110 x 1582) and exactly twice the
// size (2048 x 1536), it draws the title and the castle with the game's
// own drawing code twice: as the game drew them before, at 1024 x 768 with
// the 1x content and then stretched to the display's size (bilinear, or
// each pixel doubled at exactly twice the size), and as it draws them now,
// at the display's resolution from the double-detail content. On three
// crops (menu text, a piece, the board's edge) it prints two measures of
// the same picture size, so that they compare directly:
//   gradient: the mean of |dL/dx| + |dL/dy| (L: luma 0..255, per pixel);
//   fine:     the share of the crop's luma variance above half the 1x
//             picture's Nyquist frequency (the luma less its 3 x 3 box
//             blur, squared, over the variance).
// At exactly twice the size a third measure tells detail finer than a 1x
// pixel, which a doubled picture cannot have:
//   within:   the mean luma variance inside each block of 2 x 2 pixels
//             (none at all for each pixel doubled).
// With --keep it writes the crops, old and new, as PNG files.
// --load N loads the content set of detail N on a hidden device as the
// game does, and prints the time that took and the process's peak memory.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetDb.h"
#include "chess/rules/ChessBoard.h"
#include "game/Graph.h"
#include "game/WindowsView.h"
#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "platform/WindowTimer.h"
#include "render/GfxDevices.h"
#include "render/GfxFonts.h"
#include "render/GfxImages.h"
#include "render/GfxLoader.h"
#include "tools/content/pack/Png.h"

using namespace zelkor;
using namespace zelkor::game;

namespace {

enum class Scene { Title, Castle };

struct Crop {
    const char* name;
    Scene scene;
    int x, y, w, h;  // picture units
};
// The menu's first line, the title's king, the castle board's near edge
// (between a1 and h1) with the pieces standing on it.
const Crop kCrops[] = {{"menu text", Scene::Title, 70, 145, 200, 45},
                       {"piece", Scene::Title, 790, 360, 110, 300},
                       {"board edge", Scene::Castle, 200, 500, 160, 110}};

struct Display {
    const char* name;
    int w, h;  // the picture's size in the display
};
const Display kDisplays[] = {{"1920 x 1080 full screen", 1440, 1080},
                             {"2560 x 1600 maximised", 2110, 1582},
                             {"exactly 2 x", 2048, 1536}};

// One frame of `scene` drawn by the game's code on a hidden device; the
// picture shown at `shownW` x `shownH` (0: its own size).
bool Draw(const std::string& data, Scene scene, int shownW, int shownH, TPixelSheet& out, std::string& error) {
    TGfxDevice device;
    TGfxCanvas canvas;
    TGfxImages images;
    TGfxFonts fonts;
    TAssetDb archive;
    TGfxLoader loader;
    device.SetHidden(true);
    device.SetWidth(1024);
    device.SetHeight(768);
    if (shownW > 0) {
        device.SetSharp(true);
        device.SetShownSize(shownW, shownH);
    }
    canvas.SetPublisher(&device);
    images.SetPublisher(&device);
    fonts.SetPublisher(&device);
    fonts.SetCanvas(&canvas);
    if (!device.Initialize()) {
        error = "no graphics device: " + device.LastError();
        return false;
    }
    const int detail = device.Device().DetailScale();
    images.SetMipMappping(detail > 1);
    archive.SetPassword("qzmb");
    archive.SetOpenMode(TOpenModes::opReadOnly);
    loader.SetImages(&images);
    loader.SetFonts(&fonts);
    loader.SetArchive(&archive);
    loader.SetPublisher(&device);
    loader.SetXMLDescFile(data + (detail > 1 ? "/2x/zelkor.def" : "/zelkor.def"));
    if (!loader.Load("Content") || images.Count() == 0) {
        error = "cannot load " + loader.XMLDescFile();
        return false;
    }

    TSceneState s;
    SetDefaultOptions(s);
    TChessBoard board;
    TWindowTimer clock;
    TGameFlow flow{s, board, clock};
    flow.ResetGame();
    board.SetComputerPlaysBlack(false);
    board.SetComputerPlaysWhite(false);
    TGraph graph{s, canvas, images, fonts};
    TWindowsView windows{s, graph, canvas};
    graph.OnDrawWindow = [&] { windows.Draw(); };
    if (scene == Scene::Title) {
        s.Screen = ScreenMode::Menu;
        s.Window = OpenWindow::MainMenu;
        for (int i = 0; i < 40; ++i) flow.TimerProcess();
    } else {
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        s.Options.Location = 1;
    }
    s.MouseX = 1020;  // the pointer out of the crops' way
    s.MouseY = 760;
    device.OnRender = [&](TObject*) { graph.DeviceRender(); };
    std::vector<uint32_t> pixels;
    if (!device.Render(0x00400000, true) || !device.Device().ReadBackBuffer(pixels)) {
        error = "cannot draw or read the frame";
        return false;
    }
    board.StopThinking();
    out = {device.Device().BackBufferWidth(), device.Device().BackBufferHeight(), std::move(pixels)};
    return true;
}

// The 1x picture shown at w x h as the window showed it: each pixel
// repeated at a whole multiple, else blended (bilinear).
TPixelSheet Stretch(const TPixelSheet& in, int w, int h) {
    TPixelSheet out{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    const bool whole = w % in.Width == 0 && h % in.Height == 0 && w / in.Width == h / in.Height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (whole) {
                out.Pixels[size_t(y) * size_t(w) + size_t(x)] =
                    in.Pixels[size_t(y * in.Height / h) * size_t(in.Width) + size_t(x * in.Width / w)];
                continue;
            }
            const double fx = std::clamp((x + 0.5) * in.Width / w - 0.5, 0.0, in.Width - 1.0);
            const double fy = std::clamp((y + 0.5) * in.Height / h - 0.5, 0.0, in.Height - 1.0);
            const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, in.Width - 1), y1 = std::min(y0 + 1, in.Height - 1);
            const double ax = fx - x0, ay = fy - y0;
            uint32_t p = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                auto c = [&](int i, int j) { return double((in.Pixels[size_t(j) * size_t(in.Width) + size_t(i)] >> shift) & 0xFF); };
                const double v = (c(x0, y0) * (1 - ax) + c(x1, y0) * ax) * (1 - ay) + (c(x0, y1) * (1 - ax) + c(x1, y1) * ax) * ay;
                p |= uint32_t(std::lround(v)) << shift;
            }
            out.Pixels[size_t(y) * size_t(w) + size_t(x)] = p;
        }
    return out;
}

TPixelSheet CropOf(const TPixelSheet& picture, const Crop& c) {
    const double k = double(picture.Width) / 1024;
    const int x0 = int(c.x * k), y0 = int(c.y * k), w = int(c.w * k), h = int(c.h * k);
    TPixelSheet out{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.Pixels.push_back(picture.Pixels[size_t(y0 + y) * size_t(picture.Width) + size_t(x0 + x)] | 0xFF000000u);
    return out;
}

struct Measures {
    double gradient = 0, fine = 0, within = 0;
};

Measures Measure(const TPixelSheet& crop, double oneXPixels) {
    const int w = crop.Width, h = crop.Height;
    std::vector<double> luma(size_t(w) * size_t(h));
    for (size_t i = 0; i < luma.size(); ++i) {
        const uint32_t p = crop.Pixels[i];
        luma[i] = 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
    }
    auto L = [&](int x, int y) { return luma[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))]; };
    Measures m;
    double mean = 0;
    for (double v : luma) mean += v;
    mean /= double(luma.size());
    double variance = 0, high = 0;
    // Half the 1x Nyquist frequency: a box as wide as one 1x pixel at this
    // size (at least three pixels) passes what lies below it.
    const int r = std::max(1, int(std::lround(oneXPixels / 2)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            m.gradient += std::abs(L(x + 1, y) - L(x, y)) + std::abs(L(x, y + 1) - L(x, y));
            double blur = 0;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) blur += L(x + i, y + j);
            blur /= (2 * r + 1) * (2 * r + 1);
            high += (L(x, y) - blur) * (L(x, y) - blur);
            variance += (L(x, y) - mean) * (L(x, y) - mean);
        }
    m.gradient /= double(w) * double(h);
    m.fine = variance > 0 ? high / variance : 0;
    int blocks = 0;
    for (int y = 0; y + 1 < h; y += 2)
        for (int x = 0; x + 1 < w; x += 2) {
            const double v[4] = {L(x, y), L(x + 1, y), L(x, y + 1), L(x + 1, y + 1)};
            const double mid = (v[0] + v[1] + v[2] + v[3]) / 4;
            for (double p : v) m.within += (p - mid) * (p - mid) / 4;
            ++blocks;
        }
    if (blocks) m.within /= blocks;
    return m;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Load(const std::string& data, int detail) {
    const auto start = std::chrono::steady_clock::now();
    TPixelSheet frame;
    std::string error;
    if (!Draw(data, Scene::Title, detail > 1 ? 2048 : 0, detail > 1 ? 1536 : 0, frame, error)) {
        std::fprintf(stderr, "zelkor-sharpbench: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("content of detail %d: device opened, content loaded and the title drawn in %.2f s; peak memory %.0f MB\n",
                detail, seconds, double(PeakKilobytes()) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string data = ZELKOR_DATA_DIR, keep;
    int load = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (a == "--load" && i + 1 < argc) {
            load = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zelkor-sharpbench [--data DIR] [--keep DIR]\n       zelkor-sharpbench --load 1|2 [--data DIR]\n");
            return 2;
        }
    }
    if (load == 1 || load == 2) return Load(data, load);
    if (!keep.empty()) std::filesystem::create_directories(keep);

    std::string error;
    TPixelSheet oneX[2];
    for (Scene scene : {Scene::Title, Scene::Castle})
        if (!Draw(data, scene, 0, 0, oneX[int(scene)], error)) {
            std::fprintf(stderr, "zelkor-sharpbench: %s\n", error.c_str());
            return 1;
        }
    std::printf("%-24s %-11s %20s %20s %7s %7s\n", "display", "crop", "gradient old -> new", "fine old -> new", "ratio",
                "ratio");
    for (const Display& d : kDisplays) {
        TPixelSheet now[2];
        for (Scene scene : {Scene::Title, Scene::Castle})
            if (!Draw(data, scene, d.w, d.h, now[int(scene)], error)) {
                std::fprintf(stderr, "zelkor-sharpbench: %s\n", error.c_str());
                return 1;
            }
        if (now[0].Width != d.w) {
            std::fprintf(stderr, "zelkor-sharpbench: the picture was drawn at %d x %d, not %d x %d\n", now[0].Width,
                         now[0].Height, d.w, d.h);
            return 1;
        }
        for (const Crop& c : kCrops) {
            const TPixelSheet before = CropOf(Stretch(oneX[int(c.scene)], d.w, d.h), c), after = CropOf(now[int(c.scene)], c);
            const double oneXPixels = double(d.w) / 1024;
            const Measures a = Measure(before, oneXPixels), b = Measure(after, oneXPixels);
            std::printf("%-24s %-11s %9.2f -> %8.2f %9.4f -> %8.4f %6.2fx %6.2fx", d.name, c.name, a.gradient, b.gradient,
                        a.fine, b.fine, b.gradient / a.gradient, a.fine > 0 ? b.fine / a.fine : 0.0);
            if (d.w == 2048)
                std::printf("   within %.2f -> %.2f", a.within, b.within);
            std::printf("\n");
            if (!keep.empty()) {
                std::string name = c.name;
                std::replace(name.begin(), name.end(), ' ', '-');
                const std::string stem = keep + "/" + std::to_string(d.w) + "-" + name;
                WritePng(stem + "-old.png", before, error);
                WritePng(stem + "-new.png", after, error);
            }
        }
    }
    return 0;
}
