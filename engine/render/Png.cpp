#include "engine/render/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace engine::render {

namespace {

// The fastest level still packs a game frame into about a twentieth of its raw size.
constexpr int kLevel = 1;
// Bands of rows are compressed side by side, each on a thread of its own; a band of less than
// this many bytes is not worth a thread.
constexpr std::size_t kMinBandBytes = 512 * 1024;
constexpr unsigned kMaxBands = 8;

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
    PutBe32(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(size + 4))));
}

// One band of rows as PNG wants them (a filter byte, none: the frame's flat areas compress well
// enough without, and faster; then RGB), compressed as raw deflate data. Every band but the last
// ends on a byte boundary without closing the stream, so the bands join into one stream.
struct Band {
    int firstRow = 0, rows = 0;
    std::vector<uint8_t> raw, packed;
    uLong adler = 0;
    bool ok = false;

    void Compress(int width, const uint32_t* argb, int pitchBytes, bool last) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
        raw.resize(rowBytes * static_cast<std::size_t>(rows));
        for (int y = 0; y < rows; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(argb) +
                                                                static_cast<std::ptrdiff_t>(firstRow + y) * pitchBytes);
            uint8_t* out = raw.data() + rowBytes * static_cast<std::size_t>(y);
            *out++ = 0;
            for (int x = 0; x < width; ++x, out += 3) {
                const uint32_t p = src[x];
                out[0] = static_cast<uint8_t>(p >> 16);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p);
            }
        }
        adler = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
        z_stream z{};
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        packed.resize(deflateBound(&z, raw.size()) + 16);
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = (last ? status == Z_STREAM_END : status == Z_OK) && z.avail_in == 0;
        packed.resize(z.total_out);
        deflateEnd(&z);
    }
};

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* argb, int pitchBytes,
              std::string& error) {
    if (width <= 0 || height <= 0 || !argb) {
        error = "cannot write " + file.string() + ": no frame";
        return false;
    }
    const std::size_t bytes = (static_cast<std::size_t>(width) * 3 + 1) * static_cast<std::size_t>(height);
    const std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBands);
    const int count = static_cast<int>(std::clamp<std::size_t>(bytes / kMinBandBytes, 1, std::min<std::size_t>(threads, height)));
    // Kept for the next screenshot: the buffers are as large as the frame.
    static std::vector<Band> bands;
    bands.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[i].firstRow = height * i / count;
        bands[i].rows = height * (i + 1) / count - bands[i].firstRow;
        bands[i].ok = false;
    }
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < count; ++i)
            helpers.emplace_back([&, i] { bands[i].Compress(width, argb, pitchBytes, i == count - 1); });
        bands[0].Compress(width, argb, pitchBytes, count == 1);
    }  // the helpers join here

    // One zlib stream: its header, the bands in order, the Adler-32 of all the rows.
    std::vector<uint8_t> idat = {0x78, 0x01};  // deflate with a 32 KiB window, fastest level
    uLong adler = bands[0].adler;
    for (int i = 0; i < count; ++i) {
        if (!bands[i].ok) {
            error = "cannot write " + file.string() + ": the frame did not compress";
            return false;
        }
        if (i > 0) adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].raw.size()));
        idat.insert(idat.end(), bands[i].packed.begin(), bands[i].packed.end());
    }
    PutBe32(idat, static_cast<uint32_t>(adler));

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(png.size() + idat.size() + 64);
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0};  // 8 bits per channel, RGB, deflate, filtered rows, no interlace
    header.insert(header.end(), rest, rest + 5);
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", idat.data(), idat.size());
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
