/*
 * Builds the game's whole content set in one call. It reads the flat piece image and checks that
 * image's scale, then renders the grounds, classic boards, buttons, clock panels, cursor, window
 * frame and splash through the scene painters. It also shrinks the pieces into the board
 * component's BMP set, makes the desktop icons at scale 1, and renders three font sheets plus the
 * launcher's font record. The packer's manifest and the XML resource description are written from
 * the same picture and font lists, so their keys match. The paint scale holds for the whole call,
 * and files written before a failure stay on disk; at scale 1 a contact sheet is then laid out,
 * reading the font sheets back from disk.
 */
#include "tools/content/artgen/Content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Bitmap.h"
#include "tools/content/artgen/Jpeg.h"
#include "tools/content/artgen/Preview.h"
#include "tools/content/artgen/Scenes.h"
#include "tools/content/pack/FontBuilder.h"
#include "tools/content/pack/ImageBuilder.h"
#include "tools/content/pack/Png.h"

namespace zelkor::art {

namespace {

// A manifest record for one font: its key, the resource type "font", the sheet's path under the
// data directory, and the packer options describing its layout.
struct Entry {
    std::string key, type, file, options;
};

// Renders codes 32 to 126 of `fontFile` at `size` into a sheet. It writes art/NAME.png and a glyph
// table with one "advance 0" line per glyph, then fills `entry` for the manifest. It returns false
// with `error` set at the first step that fails.
bool WriteFont(const std::string& dir, const std::string& name, const std::string& fontFile, int size, int scale,
               Entry& entry, std::string& error) {
    TFontSheet font;
    if (!BuildFontSheet(fontFile, size, 32, 126, font, error, scale)) return false;
    if (!WritePng(dir + "/art/" + name + ".png", font.Sheet, error)) return false;
    std::ofstream glyphs(dir + "/art/" + name + ".glyphs");
    for (const TGlyph& g : font.Header.Glyphs) glyphs << g.Advance << " 0\n";
    // Checked once after the loop, so a failed open or any failed write shows up here as the
    // stream's failed state.
    if (!glyphs) {
        error = "cannot write the glyph table of " + name;
        return false;
    }
    std::ostringstream options;
    // count=95 is the number of codes from 32 to 126 inclusive, the range passed to
    // BuildFontSheet; pattern is the size of one glyph cell in the sheet.
    options << "glyphs=art/" << name << ".glyphs first=32 pattern=" << font.Layout.PatternWidth << "x"
            << font.Layout.PatternHeight << " count=95 format=A8R8G8B8";
    entry = {name, "font", "art/" + name + ".png", options.str()};
    return true;
}

// The program's icon: the large White knight, cropped to what it covers and
// shrunk by area averaging (on premultiplied colour) into a square of
// `size` with a small margin, on a transparent ground.
TPixelSheet Icon(const TPixelSheet& large, int patternW, int patternH, int pattern, int size) {
    // Patterns sit side by side along a row; only rows 0 to patternH are scanned, so `pattern`
    // picks a column of the top row.
    const int x0 = pattern * patternW;
    int left = patternW, top = patternH, right = -1, bottom = -1;
    // The bounding box of pixels whose alpha exceeds 8 of 255, so that faint fringes do not widen
    // the crop.
    for (int y = 0; y < patternH; ++y)
        for (int x = 0; x < patternW; ++x)
            if ((large.Pixels[size_t(y) * size_t(large.Width) + size_t(x0 + x)] >> 24) > 8) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    TPixelSheet icon{size, size, std::vector<uint32_t>(size_t(size) * size_t(size), 0)};
    // If no pixel passes the threshold, the icon stays fully transparent.
    if (right < left) return icon;
    const int w = right - left + 1, h = bottom - top + 1;
    // The longer side fills the icon less a margin of size/32 on each side. For a 256 icon that is
    // 240 pixels, so a 300 x 400 crop gets a scale of 0.6.
    const double scale = double(size - 2 * (size / 32)) / std::max(w, h);
    // Centres the scaled crop. With the numbers above, that is (256 - 180) / 2 = 38 across and
    // (256 - 240) / 2 = 8 down.
    const int ox = (size - int(w * scale)) / 2, oy = (size - int(h * scale)) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The source area under this icon pixel.
            const double sx0 = (x - ox) / scale, sy0 = (y - oy) / scale, sx1 = (x + 1 - ox) / scale, sy1 = (y + 1 - oy) / scale;
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            // Every whole source pixel touched by the area counts in n, even those outside the
            // crop, so icon pixels at the crop's edge come out more transparent.
            for (int sy = int(std::floor(sy0)); sy < int(std::ceil(sy1)); ++sy)
                for (int sx = int(std::floor(sx0)); sx < int(std::ceil(sx1)); ++sx) {
                    ++n;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const uint32_t p = large.Pixels[size_t(top + sy) * size_t(large.Width) + size_t(x0 + left + sx)];
                    // Colour is summed weighted by alpha, so transparent pixels add no colour;
                    // dividing by the summed alpha below turns it back into straight colour, and
                    // alpha becomes the mean over n.
                    const double pa = (p >> 24) / 255.0;
                    a += pa;
                    r += pa * ((p >> 16) & 0xFF), g += pa * ((p >> 8) & 0xFF), b += pa * (p & 0xFF);
                }
            // Icon pixels with no covered source pixel stay transparent black.
            if (n == 0 || a <= 0) continue;
            auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            icon.Pixels[size_t(y) * size_t(size) + size_t(x)] =
                channel(a / n * 255) << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
        }
    return icon;
}

// The board component's built-in piece set: 6 x 4 cells of 40 pixels,
// White's pieces (pawn, knight, bishop, rook, queen, king) with their masks
// below them, then Black's, shrunk from the flat pieces (90-pixel cells, a
// row per side) by area averaging. A mask pixel is black where the piece
// covers at least half of it; the piece's edge is eased toward a middle grey.
TBitmap BoardPieceSet(const TPixelSheet& flat, int scale) {
    // Sizes in pixels at the given scale: at scale 2 the cells are 80 and the source cells 180,
    // and step stays 2.25 source pixels per set pixel at every scale.
    const int kCell = 40 * scale, kFrom = 90 * scale;
    // Starts all white, so set pixels skipped below stay white in both the piece rows and the mask
    // rows.
    TBitmap set(6 * kCell, 4 * kCell, 0xFFFFFFFFu);
    const double step = double(kFrom) / kCell;
    for (int side = 0; side < 2; ++side)
        for (int col = 0; col < 6; ++col)
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    double a = 0, r = 0, g = 0, b = 0, n = 0;
                    // A 4 x 4 grid of samples a quarter step apart inside each set pixel's source
                    // area; the 1e-9 keeps float round-off from adding a fifth row or column.
                    for (double sy = y * step; sy < (y + 1) * step - 1e-9; sy += step / 4)
                        for (double sx = x * step; sx < (x + 1) * step - 1e-9; sx += step / 4) {
                            // `side` picks the row of the flat image, and `col` picks the piece
                            // within that row.
                            const uint32_t p = flat.Pixels[size_t(side * kFrom + int(sy)) * size_t(flat.Width) +
                                                           size_t(col * kFrom + int(sx))];
                            const double pa = (p >> 24) / 255.0;
                            a += pa, n += 1;
                            r += pa * ((p >> 16) & 0xFF), g += pa * ((p >> 8) & 0xFF), b += pa * (p & 0xFF);
                        }
                    // After this, a is the mean coverage, and r, g, b are premultiplied means.
                    a /= n, r /= n, g /= n, b /= n;
                    // Each side takes two rows of cells: its pieces at row 2*side and their masks
                    // directly below.
                    const int px = col * kCell + x, py = 2 * side * kCell + y;
                    // Under half coverage the piece pixel stays white and the mask pixel is
                    // written white.
                    if (a < 0.5) {
                        set.SetPixel(px, py + kCell, 0xFFFFFFFFu);
                        continue;
                    }
                    // Adds the missing coverage as grey. At a = 0.75, a premultiplied red of 150
                    // becomes 150 + 0.25 * 128 = 182; a fully covered pixel keeps its colour.
                    auto channel = [&](double premultiplied) {
                        return uint32_t(std::clamp(std::lround(premultiplied + (1 - a) * 128), 0L, 255L));
                    };
                    set.SetPixel(px, py, 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b));
                    set.SetPixel(px, py + kCell, 0xFF000000u);
                }
    return set;
}

} // namespace

bool WriteContent(const std::string& dir, std::string& error, int scale) {
    // Scales outside 1 to 4 are refused before anything is created or written.
    if (scale < 1 || scale > 4) {
        error = "a scale of 1 to 4";
        return false;
    }
    // Sets the paint scale for every scene painter called below and restores the old value when
    // the function returns, error returns included.
    const ScopedPaintScale paintScale(scale);
    std::filesystem::create_directories(dir + "/art");
    std::filesystem::create_directories(dir + "/preview");
    PieceSheets pieces{};
    // The flat piece image must already exist in art. It holds one row of cells per side, so half
    // its height is one cell.
    if (!ReadPng(dir + "/art/piece_2.png", pieces.flat, error)) return false;
    pieces.iconSize = pieces.flat.Height / 2;
    // Catches pieces rendered at another scale: at scale 2 the cell must be 180 pixels high.
    if (pieces.iconSize != 90 * scale) {
        error = "the pieces in " + dir + "/art are not of scale " + std::to_string(scale);
        return false;
    }
    // All three faces must be found; when this check fails, no picture has been written yet.
    const ContentFonts fonts = FindFonts();
    if (fonts.logo.empty() || fonts.serif.empty() || fonts.sans.empty()) {
        error = "the fonts are missing (fonts-ebgaramond, fonts-dejavu-core)";
        return false;
    }

    // One packed picture: its key and file name, its rendered pixels, and the packer options that
    // follow it in the manifest line.
    struct ContentPicture {
        const char* name;
        TPixelSheet sheet;
        std::string options;
    };
    // Sizes in pixels: "WxH" of units at the scale.
    auto size = [scale](int w, int h) { return std::to_string(w * scale) + "x" + std::to_string(h * scale); };
    // The order matters beyond packing. The contact sheet below takes index 0 as the grounds,
    // index 1 as the classic boards, and every index from 2 on as interface art.
    std::vector<ContentPicture> pictures;
    // Options containing X8R8G8B8 mark an opaque picture, which the description loop turns into
    // alphalevel none. At scale 2, size(1024, 768) gives "2048x1536".
    pictures.push_back({"ground", Grounds(pieces, fonts), "format=X8R8G8B8 pattern=" + size(1024, 768) + " texture=" + size(1024, 768)});
    pictures.push_back({"classic", ClassicBoards(fonts), "format=X8R8G8B8 pattern=" + size(800, 800) + " texture=" + size(800, 800)});
    pictures.push_back({"button", Buttons(pieces), "pattern=" + size(44, 44)});
    pictures.push_back({"timer", ClockPanels(pieces), "pattern=" + size(kClockW, kClockH)});
    // The cursor and window frame carry no pattern option at all.
    pictures.push_back({"cursor", Cursor(), ""});
    pictures.push_back({"window_1", WindowFrame(fonts), ""});
    for (const ContentPicture& p : pictures)
        if (!WritePng(dir + "/art/" + p.name + ".png", p.sheet, error)) return false;
    const TPixelSheet splash = Splash(pieces, fonts);
    // Quality 92 on libjpeg's 0 to 100 scale; WriteJpeg drops alpha, so the splash is stored
    // opaque.
    if (!WriteJpeg(dir + "/splash.jpg", splash, 92, error)) return false;
    // The board component's own piece set, compiled into the program (at
    // scale 2 for pieces drawn larger than the set).
    {
        // Encoded to BMP in memory and written in one call, so a failed open and a failed write
        // both show up in the single stream check.
        const std::vector<uint8_t> bmp = EncodeBmp(BoardPieceSet(pieces.flat, scale));
        std::ofstream out(dir + "/board_pieces.bmp", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
        if (!out) {
            error = "cannot write board_pieces.bmp";
            return false;
        }
    }
    // The desktop icon, from the large pieces (426 x 719 patterns; the White knight is the second).
    if (scale == 1) {
        TPixelSheet large;
        // The large piece image holds 6 patterns across and 2 down, hence Width / 6 and Height /
        // 2; pattern 1 is the second in the top row.
        if (!ReadPng(dir + "/art/zelkor_piece_1.png", large, error)) return false;
        if (!WritePng(dir + "/zelkor-chess.png", Icon(large, large.Width / 6, large.Height / 2, 1, 256), error)) return false;
        // The desktops' usual smaller sizes, each drawn from the large
        // pieces rather than shrunk from the 256 one.
        std::filesystem::create_directories(dir + "/icons");
        for (int side : {48, 64, 128})
            if (!WritePng(dir + "/icons/zelkor-chess-" + std::to_string(side) + ".png",
                          Icon(large, large.Width / 6, large.Height / 2, 1, side), error))
                return false;
    }

    // Filled in the order menu, small, text; the manifest, the description and the contact sheet
    // all read them in that order.
    std::vector<Entry> fontEntries(3);
    // Stops at the first font that fails, leaving `error` as that call set it.
    if (!WriteFont(dir, "font_menu", fonts.logo, 26, scale, fontEntries[0], error) ||
        !WriteFont(dir, "font_small", fonts.serif, 13, scale, fontEntries[1], error) ||
        !WriteFont(dir, "font_text", fonts.sans, 15, scale, fontEntries[2], error))
        return false;

    // The launcher's own font (the game's archive is not open yet when it
    // shows): a font record that the build compiles into the program.
    {
        TFontSheet launcher;
        std::vector<uint8_t> record;
        // Uses the same printable range as the game's fonts, built at size 13 from the sans face
        // and turned straight into a binary record instead of a PNG.
        if (!BuildFontSheet(fonts.sans, 13, 32, 126, launcher, error, scale) ||
            !BuildFontRecord(launcher.Header, launcher.Sheet, launcher.Layout, record, error))
            return false;
        std::ofstream out(dir + "/launcher.font", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        if (!out) {
            error = "cannot write launcher.font";
            return false;
        }
    }

    // The packer's manifest and the resource description.
    std::ofstream manifest(dir + "/content.manifest");
    // The header line names the archive and, above scale 1, its scale.
    manifest << "# The game's archive, zelkor.dat" << (scale == 1 ? "" : ", of scale " + std::to_string(scale))
             << ": made by tools/content/make-content.sh.\n";
    std::ofstream def(dir + "/zelkor.def");
    // Added to every description entry only above scale 1, so the scale 1 description has no scale
    // attribute.
    const std::string scaleAttribute = scale == 1 ? "" : " scale=\"" + std::to_string(scale) + "\"";
    def << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The game's resources: every image and font of zelkor.dat. -->\n"
        << "<resources>\n  <group name=\"Content\">\n";
    // Each picture gets one manifest line and one description entry from the same record.
    for (const ContentPicture& p : pictures) {
        manifest << p.name << " image yes art/" << p.name << ".png " << p.options << "\n";
        const bool opaque = p.options.find("X8R8G8B8") != std::string::npos;
        def << "    <image name=\"" << p.name << "\" source=\"zelkor.dat\" key=\"" << p.name << "\" quality=\"high\" alphalevel=\""
            << (opaque ? "none" : "full") << "\"" << scaleAttribute << "/>\n";
    }
    // These piece images are not written by this function, only listed, with patterns fixed per
    // name: 128 x 216 and 426 x 719 for the first two, 90 x 90 for the others, all in scale units.
    for (const char* piece : {"zelkor_piece_2", "zelkor_piece_1", "piece_1", "piece_2"}) {
        const std::string pattern = std::string(piece) == "zelkor_piece_2" ? size(128, 216)
                                    : std::string(piece) == "zelkor_piece_1" ? size(426, 719)
                                                                             : size(90, 90);
        manifest << piece << " image yes art/" << piece << ".png pattern=" << pattern << "\n";
        def << "    <image name=\"" << piece << "\" source=\"zelkor.dat\" key=\"" << piece
            << "\" quality=\"high\" alphalevel=\"full\"" << scaleAttribute << "/>\n";
    }
    for (const Entry& f : fontEntries) {
        manifest << f.key << " font yes " << f.file << " " << f.options << "\n";
        def << "    <font name=\"" << f.key << "\" source=\"zelkor.dat\" key=\"" << f.key << "\" alphalevel=\"full\""
            << scaleAttribute << "/>\n";
    }
    def << "  </group>\n</resources>\n";
    // Both streams stay open until here, so one check covers any failed open or write of either
    // file.
    if (!manifest || !def) {
        error = "cannot write the manifest or the description";
        return false;
    }

    // The double-detail set is looked at in the game itself.
    if (scale != 1) return true;

    // A contact sheet of every picture: the grounds, the classic boards at half size, the interface
    // art and the splash, then each font sheet as rendered (white glyphs on grey).
    std::vector<TPixelSheet> fontSheets(fontEntries.size());
    // The font sheets are read back from the PNGs written above; each one adds its height plus an
    // 8 pixel gap.
    int fontsHeight = 0;
    for (size_t i = 0; i < fontEntries.size(); ++i) {
        if (!ReadPng(dir + "/" + fontEntries[i].file, fontSheets[i], error)) return false;
        fontsHeight += fontSheets[i].Height + 8;
    }
    // The interface row is as tall as the tallest of the splash and the pictures from index 2 on.
    int uiHeight = splash.Height;
    for (size_t i = 2; i < pictures.size(); ++i) uiHeight = std::max(uiHeight, pictures[i].sheet.Height);
    TPixelSheet sheet;
    // Two grounds side by side with 16 pixel margins: 16 + 1024 + 16 + 1024 + 16 = 2096.
    sheet.Width = 2 * 1024 + 48;
    // From top to bottom: a margin, two rows of grounds each followed by a 16 gap, the half-size
    // boards (400), then the interface row and the font sheets, each followed by its gap.
    sheet.Height = 16 + 2 * (768 + 16) + 400 + 24 + uiHeight + 24 + fontsHeight + 16;
    sheet.Pixels.assign(size_t(sheet.Width) * size_t(sheet.Height), 0xFF3A3B40);
    const TPixelSheet& ground = pictures[0].sheet;
    // The ground sheet holds four 1024 x 768 patterns stacked; i % 2 picks the column and i / 2
    // the row of a 2 x 2 grid.
    for (int i = 0; i < 4; ++i)
        Blit(sheet, ground, 0, i * 768, 1024, 768, 16 + (i % 2) * (1024 + 16), 16 + (i / 2) * (768 + 16), 1.0);
    int y = 2 * (768 + 16) + 16;
    const TPixelSheet& classic = pictures[1].sheet;
    // Four 800 pixel boards drawn at half size, 400 each, spaced 416 apart.
    for (int i = 0; i < 4; ++i) Blit(sheet, classic, 0, i * 800, 800, 800, 16 + i * 416, y, 0.5);
    y += 400 + 24;
    int x = 16;
    for (size_t i = 2; i < pictures.size(); ++i) {
        // A grey frame 4 pixels wide behind each picture.
        Fill(sheet, x - 4, y - 4, pictures[i].sheet.Width + 8, pictures[i].sheet.Height + 8, 0xFF7A7A78);
        Blit(sheet, pictures[i].sheet, 0, 0, pictures[i].sheet.Width, pictures[i].sheet.Height, x, y, 1.0);
        x += pictures[i].sheet.Width + 24;
    }
    // The splash follows the interface art but is pulled left so that it ends 16 pixels before the
    // right edge.
    Blit(sheet, splash, 0, 0, splash.Width, splash.Height, std::min(x, sheet.Width - 16 - splash.Width), y, 1.0);
    y += uiHeight + 24;
    for (const TPixelSheet& font : fontSheets) {
        // Font sheets wider than the sheet less its two margins are cut off at the right.
        Blit(sheet, font, 0, 0, std::min(font.Width, sheet.Width - 32), font.Height, 16, y, 1.0);
        y += font.Height + 8;
    }
    return WritePng(dir + "/preview/content.png", sheet, error);
}

} // namespace zelkor::art
