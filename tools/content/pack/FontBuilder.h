#pragma once
// Renders the characters of a TrueType or OpenType font (FreeType) into a
// sheet of equal glyph cells and the glyph table of a font record: white
// glyphs whose alpha is the antialiased coverage, so that text colours tint
// them.

#include <string>

#include "assets/ImageRecord.h"
#include "tools/content/pack/ImageBuilder.h"

namespace zelkor {

struct TFontSheet {
    TFontRecordHeader Header;  // first character, glyph advances
    TPixelSheet Sheet;         // one cell per glyph, left to right
    TImageLayout Layout;       // cell size as pattern and visible size
};

// Characters `first` .. `last` of the font file at `pixelSize` pixels. At a
// `scale` above 1 the glyphs are rasterised at `scale` times that size into
// cells `scale` times as large, while the advances stay those of
// `pixelSize`: the sheet draws the same text, in the same units, with more
// detail.
bool BuildFontSheet(const std::string& fontFile, int pixelSize, int first, int last, TFontSheet& out,
                    std::string& error, int scale = 1);

} // namespace zelkor
