// The screenshot's PNG writer: a file a decoder reads back to the pixels it was given.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Png.h"

namespace {

// Big-endian, as PNG stores its numbers: bytes 00 00 01 90 give 400. The caller must make sure
// four bytes exist at `at`. Widening before the shift keeps a high top byte out of a signed int's
// sign bit.
uint32_t Be32(const std::vector<uint8_t>& d, std::size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Decodes an 8-bit RGB PNG without interlace (what the writer makes), checking every chunk's CRC.
bool ReadRgbPng(const std::filesystem::path& file, int& w, int& h, std::vector<uint8_t>& rgb, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The comma expression sets `why` and returns false. A file that could not be opened leaves
    // `d` empty and also ends here.
    if (d.size() < 8 || !std::equal(signature, signature + 8, d.begin())) return why = "no PNG signature", false;
    std::vector<uint8_t> idat;
    bool ended = false;
    // A chunk is a 4-byte length, a 4-byte type, n bytes of body and a 4-byte CRC, hence steps of
    // 12 + n.
    for (std::size_t at = 8; at + 12 <= d.size() && !ended; at += 12 + Be32(d, at)) {
        const uint32_t n = Be32(d, at);
        // Must come before the CRC and body reads, which trust n to stay inside the buffer.
        if (at + 12 + n > d.size()) return why = "a chunk runs past the end", false;
        const std::string type(d.begin() + static_cast<long>(at) + 4, d.begin() + static_cast<long>(at) + 8);
        // The CRC covers the type and the body but not the length, so it runs over n + 4 bytes
        // from at + 4.
        if (crc32(0, d.data() + at + 4, n + 4) != Be32(d, at + 8 + n)) return why = type + ": bad CRC", false;
        const uint8_t* body = d.data() + at + 8;
        if (type == "IHDR") {
            w = static_cast<int>(Be32(d, at + 8));
            h = static_cast<int>(Be32(d, at + 12));
            if (body[8] != 8 || body[9] != 2 || body[12] != 0) return why = "not 8-bit RGB without interlace", false;
        } else if (type == "IDAT") {
            // The chunks together hold one zlib stream that may be split anywhere, so they are
            // joined before inflating.
            idat.insert(idat.end(), body, body + n);
        } else if (type == "IEND") {
            ended = true;
        }
    }
    if (!ended) return why = "no IEND", false;
    // Each row starts with one filter byte: a width of 3 gives 10 bytes, and two such rows 20.
    const std::size_t row = static_cast<std::size_t>(w) * 3 + 1;
    std::vector<uint8_t> raw(row * static_cast<std::size_t>(h));
    uLongf got = static_cast<uLongf>(raw.size());
    // A stream shorter than the image still inflates with Z_OK, so the size is compared as well.
    if (uncompress(raw.data(), &got, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || got != raw.size())
        return why = "the image data does not inflate", false;
    rgb.assign(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t filter = raw[row * static_cast<std::size_t>(y)];
        for (int i = 0; i < w * 3; ++i) {
            const uint8_t v = raw[row * static_cast<std::size_t>(y) + 1 + static_cast<std::size_t>(i)];
            // Filters predict from bytes already decoded, three back for the same channel, with
            // zero beyond the image's edge. Sums wrap at 256: 250 with a left neighbour of 10
            // gives 4.
            const uint8_t left = i >= 3 ? rgb[(static_cast<std::size_t>(y) * w * 3) + i - 3] : 0;
            const uint8_t up = y > 0 ? rgb[(static_cast<std::size_t>(y - 1) * w * 3) + i] : 0;
            uint8_t& out = rgb[static_cast<std::size_t>(y) * w * 3 + i];
            if (filter == 0) out = v;
            else if (filter == 1) out = static_cast<uint8_t>(v + left);
            else if (filter == 2) out = static_cast<uint8_t>(v + up);
            else return why = "a filter this test does not decode", false;
        }
    }
    return true;
}

TEST(PngTest, WhatIsWrittenDecodesToTheSamePixelsAndAnUnwritableFileIsAnError) {
    // A tiny frame with padded rows, as an SDL surface may have, and one large enough to be
    // compressed in bands, with flat runs and noise like a game frame; the alpha byte is ignored.
    struct Case {
        // The pitch is in bytes: 16 holds four pixels for a width of 3, leaving one of padding per
        // row.
        int w, h, pitch;
    };
    const auto file = std::filesystem::temp_directory_path() / "forgeworks_png_test.png";
    for (const Case& c : {Case{3, 2, 16}, Case{400, 1500, 400 * 4}}) {
        SCOPED_TRACE(c.h);
        // Padding keeps this fill value, so a writer that took it for pixels would fail the
        // comparison.
        std::vector<uint32_t> px(static_cast<std::size_t>(c.pitch / 4 * c.h), 0xDEADBEEF);
        std::vector<uint8_t> expected;
        uint32_t seed = 12345;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Unsigned wrap-around makes the sequence repeatable on every run. Noise is mixed
                // in only when the top four bits are zero, about one pixel in sixteen; elsewhere
                // the colour changes every 40 rows.
                seed = seed * 1664525u + 1013904223u;
                // Flat runs with some noise, like a frame.
                const uint32_t p = (y / 40 % 2 ? 0x80336699u : 0xFFCC8844u) ^ ((seed >> 28) ? 0 : seed & 0xFFFFFF);
                px[static_cast<std::size_t>(y * c.pitch / 4 + x)] = p;
                // Red, green, blue from the high bits down: 0xFFCC8844 is expected as CC 88 44.
                expected.insert(expected.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            }
        std::string error;
        ASSERT_TRUE(engine::render::WritePng(file, c.w, c.h, px.data(), c.pitch, error)) << error;
        int rw = 0, rh = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(ReadRgbPng(file, rw, rh, rgb, error)) << error;
        EXPECT_EQ(rw, c.w);
        EXPECT_EQ(rh, c.h);
        EXPECT_EQ(rgb, expected);
    }
    std::filesystem::remove(file);

    std::string error;
    // The pixel and pitch are valid, so the folder is what makes the write fail, and the message
    // must name the path.
    const uint32_t one = 0;
    EXPECT_FALSE(engine::render::WritePng("/nonexistent-folder/x.png", 1, 1, &one, 4, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
}

}  // namespace
