/*
 * Checks the packer's image record builder against the game's record readers. BuildImageRecord
 * cuts a pixel sheet into patterns and lays them into textures after a header, and
 * ReadImageRecordHeader and ReadFontRecordHeader read headers back from a stream and must refuse
 * counts the stream cannot back. CheckImageLayout runs over a table of square layouts, once as
 * given and once with only the width fields left to decide. Cells makes sheets whose pixels carry
 * their cell index, so a pixel read back from a texture tells which pattern landed there.
 */
#include <gtest/gtest.h>

#include "assets/ImageRecord.h"
#include "tools/content/pack/ImageBuilder.h"

using namespace zelkor;

namespace {

// A sheet of `cols` x `rows` cells of w x h, each cell filled with its index.
TPixelSheet Cells(int cols, int rows, int w, int h) {
    TPixelSheet s;
    s.Width = cols * w;
    s.Height = rows * h;
    s.Pixels.resize(size_t(s.Width) * size_t(s.Height));
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Pixels[size_t(y) * size_t(s.Width) + size_t(x)] = 0xFF000000u | uint32_t((y / h) * cols + x / w);
    return s;
}

} // namespace

TEST(ImageBuilder, LaysPatternsIntoTexturesLeftToRightTopToBottom) {
    TImageLayout l;
    l.Format = TColorFormat::A8R8G8B8;
    l.PatternWidth = l.PatternHeight = 4;
    l.VisibleWidth = l.VisibleHeight = 3;
    l.TextureWidth = 8;
    l.TextureHeight = 8;
    std::vector<uint8_t> record;
    std::string error;
    // Six 4x4 patterns go into 8x8 textures: 2x2 patterns fit in a texture, so six need two
    // textures, and at 4 bytes a pixel that is 2 * 8 * 8 * 4 = 512 pixel bytes.
    ASSERT_TRUE(BuildImageRecord(Cells(3, 2, 4, 4), l, record, error)) << error;

    TMemoryStream s(record);
    TImageRecordHeader h;
    ASSERT_TRUE(ReadImageRecordHeader(s, h, error)) << error;
    EXPECT_EQ(h.PatternCount, 6);
    EXPECT_EQ(h.TextureCount, 2);  // four patterns a texture
    EXPECT_EQ(h.VisibleWidth, 3);
    EXPECT_EQ(h.PixelBytes(), 2u * 8 * 8 * 4);
    // The header is followed by exactly the pixel bytes and nothing more.
    EXPECT_EQ(s.Remaining(), h.PixelBytes());

    auto pixel = [&](int texture, int x, int y) {
        // Each texture takes 8 * 8 * 4 = 256 bytes after the header, in rows 8 pixels wide; the &
        // 0xFF keeps only the cell index.
        const size_t at = TImageRecordHeader::Size + size_t(texture) * 256 + size_t(y * 8 + x) * 4;
        return WidenPixel(TColorFormat::A8R8G8B8, &record[at]) & 0xFF;
    };
    EXPECT_EQ(pixel(0, 0, 0), 0u);
    // Patterns fill a texture row by row: 1 sits at x 4, 2 starts the second row at y 4, 3 takes
    // the bottom-right corner, and 4 opens texture 1.
    EXPECT_EQ(pixel(0, 4, 0), 1u);
    EXPECT_EQ(pixel(0, 0, 4), 2u);
    EXPECT_EQ(pixel(0, 7, 7), 3u);
    EXPECT_EQ(pixel(1, 0, 0), 4u);
    // (4, 3) is in the right half of the top row of texture 1, so it belongs to pattern 5.
    EXPECT_EQ(pixel(1, 4, 3), 5u);
}

TEST(ImageBuilder, RefusesLayoutsThatCannotHold) {
    std::vector<uint8_t> record;
    std::string error;
    TImageLayout l;
    l.PatternWidth = l.PatternHeight = 4;
    // A visible width of 5 exceeds the 4-pixel pattern.
    l.VisibleWidth = 5;
    EXPECT_FALSE(BuildImageRecord(Cells(1, 1, 4, 4), l, record, error));
    l.VisibleWidth = 0;
    // A 2x2 texture cannot hold a 4x4 pattern.
    l.TextureWidth = l.TextureHeight = 2;
    EXPECT_FALSE(BuildImageRecord(Cells(1, 1, 4, 4), l, record, error));
    l.TextureWidth = l.TextureHeight = 0;
    l.PatternWidth = 3;  // 8 is no multiple of 3
    EXPECT_FALSE(BuildImageRecord(Cells(2, 1, 4, 4), l, record, error));
    // An empty sheet with a default layout is refused as well.
    EXPECT_FALSE(BuildImageRecord(TPixelSheet{}, TImageLayout{}, record, error));
}

TEST(ImageRecord, AHeaderAnnouncingMorePixelsThanTheRecordHoldsIsRefused) {
    TMemoryStream s;
    TImageRecordHeader h;
    h.Format = TColorFormat::A8R8G8B8;
    // 32768 x 32768 pixels in each of 2^20 textures announce far more pixel bytes than the stream
    // holds, since it has only the header.
    h.TextureWidth = h.TextureHeight = 1 << 15;
    h.TextureCount = 1 << 20;
    WriteImageRecordHeader(s, h);
    s.Seek(0);
    std::string error;
    TImageRecordHeader read;
    EXPECT_FALSE(ReadImageRecordHeader(s, read, error));
    EXPECT_NE(error.find("announces"), std::string::npos);

    TMemoryStream shortOne;
    // Two bytes, fewer than any header needs.
    shortOne.Write("\x05\x00", 2);
    shortOne.Seek(0);
    EXPECT_FALSE(ReadImageRecordHeader(shortOne, read, error));

    TMemoryStream badFormat;
    h.Format = static_cast<TColorFormat>(42);
    // With a texture count of 0, only the format value is left to make the reader refuse.
    h.TextureCount = 0;
    WriteImageRecordHeader(badFormat, h);
    badFormat.Seek(0);
    EXPECT_FALSE(ReadImageRecordHeader(badFormat, read, error));
}

// A negative count is clamped to zero when read, not refused.
TEST(ImageRecord, NegativeTextureCountReadsAsZero) {
    TMemoryStream s;
    TImageRecordHeader h;
    h.Format = TColorFormat::A8;
    h.TextureWidth = h.TextureHeight = 4;
    h.TextureCount = -3;
    WriteImageRecordHeader(s, h);
    s.Seek(0);
    std::string error;
    TImageRecordHeader read;
    ASSERT_TRUE(ReadImageRecordHeader(s, read, error)) << error;
    EXPECT_EQ(read.TextureCount, 0);
}

TEST(FontRecord, GlyphTableRoundTripAndHostileCounts) {
    TFontRecordHeader f;
    f.FirstChar = 32;
    f.GlyphSpacing = -1;
    // Advances run from 3 to 11; glyph 10 gets 10 % 9 + 3 = 4, which is checked below.
    for (int i = 0; i < 96; ++i) f.Glyphs.push_back({i % 9 + 3, 0});
    TMemoryStream s;
    WriteFontRecordHeader(s, f);
    s.Seek(0);
    TFontRecordHeader read;
    std::string error;
    ASSERT_TRUE(ReadFontRecordHeader(s, read, error)) << error;
    EXPECT_EQ(read.Glyphs.size(), 96u);
    EXPECT_EQ(read.GlyphSpacing, -1);
    EXPECT_EQ(read.Glyphs[10].Advance, 4);

    TMemoryStream hostile;
    hostile.WriteI32(32);
    hostile.WriteI32(0);
    hostile.WriteI32(0);
    // Four 32-bit values and no glyph data: the last one, 0x7FFFFFFF, is refused, and the error
    // mentions glyphs.
    hostile.WriteI32(0x7FFFFFFF);
    hostile.Seek(0);
    EXPECT_FALSE(ReadFontRecordHeader(hostile, read, error));
    EXPECT_NE(error.find("glyphs"), std::string::npos);
}

namespace {

struct LayoutCase {
    const char* name;
    int texture, pattern, visible, count;  // square sizes
    // Must match the text CheckImageLayout puts in its error string, word for word.
    std::string error;                     // empty: taken
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ImageLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

// The checks an image makes before it asks a device for textures, shared
// by the game's loading and the packer's verify.
TEST_P(ImageLayoutTest, TakesWhatAnImageCanShowAndNamesWhatItCannot) {
    const LayoutCase& c = GetParam();
    TImageRecordHeader h;
    h.Format = TColorFormat::A8;
    h.TextureWidth = h.TextureHeight = c.texture;
    h.PatternWidth = h.PatternHeight = c.pattern;
    h.VisibleWidth = h.VisibleHeight = c.visible;
    h.TextureCount = c.count;
    std::string error;
    EXPECT_EQ(CheckImageLayout(h, error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);

    // The width alone decides as much, with a height that passes.
    TImageRecordHeader byWidth = h;
    // The message is compared as well, so the width check alone must name the same fault as the
    // square layout did.
    byWidth.TextureHeight = byWidth.PatternHeight = byWidth.VisibleHeight = 8;
    error.clear();
    EXPECT_EQ(CheckImageLayout(byWidth, error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
}

// The lambda makes each case's name the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageLayoutTest,
    ::testing::Values(LayoutCase{"PatternsInATexture", 16, 8, 6, 2, ""},
                      LayoutCase{"OnePatternFillsTheTexture", 16, 16, 16, 1, ""},
                      // 0 or less: the texture's size.
                      LayoutCase{"PatternAndVisibleOfTheTexture", 16, 0, 0, 1, ""},
                      LayoutCase{"NegativeSizesAreTheTexture", 16, -4, -1, 1, ""},
                      LayoutCase{"NoTexturesAtAll", 16, 8, 8, 0, ""},
                      LayoutCase{"AsManyTexturesAsAnyImageTakes", 1, 1, 1, kMaxImageTextures, ""},
                      LayoutCase{"NoTextureSize", 0, 0, 0, 0, "the texture size is not positive"},
                      LayoutCase{"NegativeTextureSize", -8, 4, 4, 1, "the texture size is not positive"},
                      LayoutCase{"PatternLargerThanTheTexture", 8, 9, 4, 1, "a pattern is larger than a texture"},
                      LayoutCase{"VisibleLargerThanThePattern", 8, 4, 5, 1, "the visible size exceeds the pattern"},
                      LayoutCase{"VisibleOfTheTextureInASmallerPattern", 8, 4, 0, 1,
                                 "the visible size exceeds the pattern"},
                      LayoutCase{"MoreTexturesThanAnyImageTakes", 1, 1, 1, kMaxImageTextures + 1,
                                 "more textures than any image needs"}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });
