#include "engine/render/Png.h"

#include <libdeflate.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::render {

namespace {

// The fastest level still packs a game frame into about a twentieth of its raw size.
constexpr int kLevel = 1;

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
    PutBe32(out, static_cast<uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    PutBe32(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* argb, int pitchBytes,
              std::string& error) {
    if (width <= 0 || height <= 0 || !argb) {
        error = "cannot write " + file.string() + ": no frame";
        return false;
    }
    // Rows as PNG wants them: a filter byte (none: the frame's flat areas compress well enough
    // without, and faster), then RGB. The buffer is kept for the next screenshot.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    static std::vector<uint8_t> raw;
    raw.resize(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(argb) +
                                                            static_cast<std::ptrdiff_t>(y) * pitchBytes);
        uint8_t* out = raw.data() + rowBytes * static_cast<std::size_t>(y);
        *out++ = 0;
        for (int x = 0; x < width; ++x, out += 3) {
            const uint32_t p = src[x];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
        }
    }

    // Kept for the next screenshot too: making a compressor costs as much as using it once.
    static libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
    if (!compressor) {
        error = "cannot write " + file.string() + ": out of memory";
        return false;
    }
    static std::vector<uint8_t> idat;
    idat.resize(libdeflate_zlib_compress_bound(compressor, raw.size()));
    const std::size_t packed = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), idat.data(), idat.size());
    if (packed == 0) {
        error = "cannot write " + file.string() + ": the frame did not compress";
        return false;
    }

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(png.size() + packed + 64);
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0};  // 8 bits per channel, RGB, deflate, filtered rows, no interlace
    header.insert(header.end(), rest, rest + 5);
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", idat.data(), packed);
    PutChunk(png, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    return true;
}

}  // namespace engine::render
