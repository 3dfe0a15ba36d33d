// The screenshot's PNG writer: a file a decoder reads back to the pixels it was given.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Png.h"

namespace {

uint32_t Be32(const std::vector<uint8_t>& d, std::size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Decodes an 8-bit RGB PNG without interlace (what the writer makes), checking every chunk's CRC.
bool ReadRgbPng(const std::filesystem::path& file, int& w, int& h, std::vector<uint8_t>& rgb, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (d.size() < 8 || !std::equal(signature, signature + 8, d.begin())) return why = "no PNG signature", false;
    std::vector<uint8_t> idat;
    bool ended = false;
    for (std::size_t at = 8; at + 12 <= d.size() && !ended; at += 12 + Be32(d, at)) {
        const uint32_t n = Be32(d, at);
        if (at + 12 + n > d.size()) return why = "a chunk runs past the end", false;
        const std::string type(d.begin() + static_cast<long>(at) + 4, d.begin() + static_cast<long>(at) + 8);
        if (libdeflate_crc32(0, d.data() + at + 4, n + 4) != Be32(d, at + 8 + n)) return why = type + ": bad CRC", false;
        const uint8_t* body = d.data() + at + 8;
        if (type == "IHDR") {
            w = static_cast<int>(Be32(d, at + 8));
            h = static_cast<int>(Be32(d, at + 12));
            if (body[8] != 8 || body[9] != 2 || body[12] != 0) return why = "not 8-bit RGB without interlace", false;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + n);
        } else if (type == "IEND") {
            ended = true;
        }
    }
    if (!ended) return why = "no IEND", false;
    const std::size_t row = static_cast<std::size_t>(w) * 3 + 1;
    std::vector<uint8_t> raw(row * static_cast<std::size_t>(h));
    std::size_t got = 0;
    libdeflate_decompressor* z = libdeflate_alloc_decompressor();
    const auto result = libdeflate_zlib_decompress(z, idat.data(), idat.size(), raw.data(), raw.size(), &got);
    libdeflate_free_decompressor(z);
    if (result != LIBDEFLATE_SUCCESS || got != raw.size()) return why = "the image data does not inflate", false;
    rgb.assign(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t filter = raw[row * static_cast<std::size_t>(y)];
        for (int i = 0; i < w * 3; ++i) {
            const uint8_t v = raw[row * static_cast<std::size_t>(y) + 1 + static_cast<std::size_t>(i)];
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
    // Three by two with a padded row, as an SDL surface may have; the alpha byte is ignored.
    const int w = 3, h = 2, pitch = 16;
    std::vector<uint32_t> px(pitch / 4 * h, 0xDEADBEEF);
    const uint32_t rows[2][3] = {{0xFFFF0000, 0x0000FF00, 0x800000FF}, {0xFF102030, 0xFF102030, 0xFFFFFFFF}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y * pitch / 4 + x)] = rows[y][x];
    const auto file = std::filesystem::temp_directory_path() / "forgeworks_png_test.png";
    std::string error;
    ASSERT_TRUE(engine::render::WritePng(file, w, h, px.data(), pitch, error)) << error;
    int rw = 0, rh = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgbPng(file, rw, rh, rgb, error)) << error;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    std::vector<uint8_t> expected;
    for (const auto& r : rows)
        for (uint32_t p : r) expected.insert(expected.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    EXPECT_EQ(rgb, expected);
    std::filesystem::remove(file);

    EXPECT_FALSE(engine::render::WritePng("/nonexistent-folder/x.png", w, h, px.data(), pitch, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
}

}  // namespace
