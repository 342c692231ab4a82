/*
 * Renders a character range with FreeType into a single row of equal cells. Each pixel is white,
 * with the glyph's coverage as its alpha, and a glyph table of advances goes with the cells. A
 * first pass at pixelSize gathers the advances and bitmaps and widens the cell to the largest
 * advance or ink edge. When scale exceeds 1, a second pass at the larger size replaces only the
 * bitmaps, keeping the first pass's advances and cell size, both multiplied by scale. FreeType is
 * released before the sheet is filled, since every bitmap has been copied out by then.
 */
#include "tools/content/pack/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

namespace zelkor {

bool BuildFontSheet(const std::string& fontFile, int pixelSize, int first, int last, TFontSheet& out,
                    std::string& error, int scale) {
    if (first < 0 || last > 255 || first > last || pixelSize < 4 || pixelSize > 256 || scale < 1 || scale > 4) {
        error = "characters 0..255, a size of 4 to 256 pixels and a scale of 1 to 4";
        return false;
    }
    FT_Library library = nullptr;
    // FreeType returns nonzero on failure; the face is opened only after the library, and freed
    // before it.
    if (FT_Init_FreeType(&library)) {
        error = "FreeType cannot start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        error = "cannot read the font " + fontFile;
        return false;
    }
    // The metrics (advances, cell, baseline) at the size itself; the
    // glyphs' pixels at `scale` times it, in cells `scale` times as large.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // The metrics are 26.6 fixed point, and >> 6 floors them to whole pixels. The descender is
    // negative, so it is negated: an ascender of 12 and a descender of -3 give a 15-pixel cell.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(-(face->size->metrics.descender >> 6));
    const int cellHeight = ascender + descender;

    struct Glyph {
        int advance, left, top, width, rows;
        std::vector<uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    int cellWidth = 1;
    for (int c = first; c <= last; ++c) {
        Glyph g{};
        // A character that fails to load keeps a zeroed Glyph with no advance and no pixels, but
        // it still takes a cell.
        if (!FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
            const FT_Bitmap& b = face->glyph->bitmap;
            g.advance = int(face->glyph->advance.x >> 6);
            // Ink that would start left of the origin is clamped to the cell's left edge.
            g.left = std::max(0, face->glyph->bitmap_left);
            // The row of the bitmap's top, counted down from the top of the cell.
            g.top = ascender - face->glyph->bitmap_top;
            g.width = int(b.width);
            g.rows = int(b.rows);
            // Rows are read through the pitch, since FreeType rows may be padded beyond the
            // bitmap's width.
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) g.coverage.push_back(b.buffer[y * b.pitch + x]);
        }
        cellWidth = std::max({cellWidth, g.advance, g.left + g.width});
        glyphs.push_back(std::move(g));
    }
    if (scale > 1) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize * scale));
        for (int c = first; c <= last; ++c) {
            Glyph& g = glyphs[size_t(c - first)];
            // Cleared first, so a character that fails at the larger size ends up empty rather
            // than keeping its small bitmap.
            g.left = g.top = g.width = g.rows = 0;
            g.coverage.clear();
            if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            g.left = std::max(0, face->glyph->bitmap_left);
            // The baseline comes from the first pass's ascender times scale, so it stays in step
            // with cellPixels.
            g.top = ascender * scale - face->glyph->bitmap_top;
            g.width = int(b.width);
            g.rows = int(b.rows);
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) g.coverage.push_back(b.buffer[y * b.pitch + x]);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    out.Header = TFontRecordHeader{};
    out.Header.FirstChar = first;
    // For example, a 10-pixel cell at scale 2 becomes 20 pixels wide, while the advances recorded
    // below stay unscaled.
    cellWidth *= scale;
    const int cellPixels = cellHeight * scale;
    out.Sheet.Width = cellWidth * int(glyphs.size());
    out.Sheet.Height = cellPixels;
    // Empty pixels are white with zero alpha, so tinting only the alpha-weighted white gives clean
    // edges.
    out.Sheet.Pixels.assign(size_t(out.Sheet.Width) * size_t(cellPixels), 0x00FFFFFF);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        out.Header.Glyphs.push_back({g.advance, 0});
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int px = int(i) * cellWidth + g.left + x, py = g.top + y;
                // Ink beyond the cell's height or right edge is dropped rather than drawn into the
                // neighbouring cell.
                if (py < 0 || py >= cellPixels || g.left + x >= cellWidth) continue;
                const uint32_t a = g.coverage[size_t(y * g.width + x)];
                // Coverage becomes the top, alpha byte over white.
                out.Sheet.Pixels[size_t(py) * size_t(out.Sheet.Width) + size_t(px)] = (a << 24) | 0x00FFFFFF;
            }
    }
    out.Layout = TImageLayout{};
    out.Layout.Format = TColorFormat::A8R8G8B8;
    // Every cell is one pattern whose visible size is the whole cell; the pattern count is the
    // number of glyphs.
    out.Layout.PatternWidth = out.Layout.VisibleWidth = cellWidth;
    out.Layout.PatternHeight = out.Layout.VisibleHeight = cellPixels;
    out.Layout.PatternCount = int(glyphs.size());
    return true;
}

} // namespace zelkor
