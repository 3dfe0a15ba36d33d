#include "engine/render/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/Workers.h"

namespace engine::render {

namespace {

// The fastest level still packs a game frame into about a thirtieth of its raw size.
constexpr int kLevel = 1;
// Bands of rows are compressed side by side, each on a thread of its own; a band of less than
// this many bytes is not worth a thread.
constexpr std::size_t kMinBandBytes = 256 * 1024;
// Rows are turned into PNG's layout this many bytes at a time, so no copy of the frame is made.
constexpr std::size_t kChunkBytes = 32 * 1024;

void Be32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

// One band of rows as PNG wants them (a filter byte, none: the frame's flat areas compress well
// enough without, and faster; then RGB), compressed as raw deflate data. Every band but the last
// ends on a byte boundary without closing the stream, so the bands join into one stream. A band
// keeps its buffers and its compressor for the next screenshot.
struct Band {
    int firstRow = 0, rows = 0;
    std::vector<uint8_t> chunk, packed;
    uLong adler = 0;
    std::size_t rawBytes = 0;
    bool ok = false;
    z_stream z{};
    bool started = false;

    Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    ~Band() {
        if (started) deflateEnd(&z);
    }

    // Runs deflate over what is in z's input until it is used up (or the stream ends), growing
    // the output as needed.
    bool Deflate(int flush) {
        for (;;) {
            if (z.avail_out == 0) {
                const std::size_t used = packed.size();
                packed.resize(used * 2);
                z.next_out = packed.data() + used;
                z.avail_out = static_cast<uInt>(packed.size() - used);
            }
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_END) return true;
            if (status != Z_OK && status != Z_BUF_ERROR) return false;
            // Done when the input is used up and deflate left room: nothing is pending.
            if (z.avail_in == 0 && z.avail_out > 0) return flush != Z_FINISH;
        }
    }

    void Compress(int width, const uint32_t* argb, int pitchBytes, bool last) {
        ok = false;
        if (!started) {
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
            started = true;
        } else if (deflateReset(&z) != Z_OK) {
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
        const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / rowBytes));
        chunk.resize(rowBytes * static_cast<std::size_t>(std::min(chunkRows, rows)));
        rawBytes = rowBytes * static_cast<std::size_t>(rows);
        // A frame packs small; the output grows when one does not.
        packed.resize(std::max<std::size_t>(rawBytes / 16, 4096));
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        adler = adler32(0, nullptr, 0);
        for (int y0 = 0; y0 < rows; y0 += chunkRows) {
            const int n = std::min(chunkRows, rows - y0);
            for (int y = 0; y < n; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const uint8_t*>(argb) + static_cast<std::ptrdiff_t>(firstRow + y0 + y) * pitchBytes);
                uint8_t* out = chunk.data() + rowBytes * static_cast<std::size_t>(y);
                *out++ = 0;
                for (int x = 0; x < width; ++x, out += 3) {
                    const uint32_t p = src[x];
                    out[0] = static_cast<uint8_t>(p >> 16);
                    out[1] = static_cast<uint8_t>(p >> 8);
                    out[2] = static_cast<uint8_t>(p);
                }
            }
            const auto bytes = static_cast<uInt>(rowBytes * static_cast<std::size_t>(n));
            adler = adler32(adler, chunk.data(), bytes);
            z.next_in = chunk.data();
            z.avail_in = bytes;
            if (!Deflate(Z_NO_FLUSH)) return;
        }
        z.avail_in = 0;
        if (!Deflate(last ? Z_FINISH : Z_SYNC_FLUSH)) return;
        packed.resize(z.total_out);
        ok = true;
    }
};

void Put(std::vector<uint8_t>& out, const uint8_t* data, std::size_t n) { out.insert(out.end(), data, data + n); }

// A chunk: length, type, data (given in pieces), and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4],
              std::initializer_list<std::pair<const uint8_t*, std::size_t>> pieces) {
    std::size_t size = 0;
    for (const auto& [data, n] : pieces) size += n;
    uint8_t head[8];
    Be32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    Put(out, head, 8);
    const std::size_t typeAt = out.size() - 4;
    for (const auto& [data, n] : pieces) Put(out, data, n);
    uint8_t crc[4];
    Be32(crc, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(size + 4))));
    Put(out, crc, 4);
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* argb, int pitchBytes,
              std::string& error) {
    if (width <= 0 || height <= 0 || !argb) {
        error = "cannot write " + file.string() + ": no frame";
        return false;
    }
    const std::size_t bytes = (static_cast<std::size_t>(width) * 3 + 1) * static_cast<std::size_t>(height);
    const auto threads = static_cast<std::size_t>(Workers::Count());
    const int count = static_cast<int>(std::clamp<std::size_t>(bytes / kMinBandBytes, 1, std::min<std::size_t>(threads, height)));
    // Kept for the next screenshot: their buffers and compressors are made once.
    static std::vector<std::unique_ptr<Band>> bands;
    while (bands.size() < static_cast<std::size_t>(count)) bands.push_back(std::make_unique<Band>());
    for (int i = 0; i < count; ++i) {
        bands[i]->firstRow = height * i / count;
        bands[i]->rows = height * (i + 1) / count - bands[i]->firstRow;
    }
    Workers::Run(count, [&](int i) { bands[i]->Compress(width, argb, pitchBytes, i == count - 1); });

    // One zlib stream over an IDAT chunk per band: its header first, the Adler-32 of all the rows last.
    uLong adler = bands[0]->adler;
    for (int i = 0; i < count; ++i) {
        if (!bands[i]->ok) {
            error = "cannot write " + file.string() + ": the frame did not compress";
            return false;
        }
        if (i > 0) adler = adler32_combine(adler, bands[i]->adler, static_cast<z_off_t>(bands[i]->rawBytes));
    }
    const uint8_t zlibHeader[2] = {0x78, 0x01};  // deflate with a 32 KiB window, fastest level
    uint8_t adlerBytes[4];
    Be32(adlerBytes, static_cast<uint32_t>(adler));
    uint8_t header[13];
    Be32(header, static_cast<uint32_t>(width));
    Be32(header + 4, static_cast<uint32_t>(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0};  // 8 bits per channel, RGB, deflate, filtered rows, no interlace
    std::memcpy(header + 8, rest, 5);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    // The file is put together in memory and written at once: each write to disk costs.
    static std::vector<uint8_t> png;
    png.assign(signature, signature + 8);
    PutChunk(png, "IHDR", {{header, 13}});
    for (int i = 0; i < count; ++i) {
        const Band& b = *bands[i];
        PutChunk(png, "IDAT",
                 {{zlibHeader, i == 0 ? 2u : 0u}, {b.packed.data(), b.packed.size()}, {adlerBytes, i == count - 1 ? 4u : 0u}});
    }
    PutChunk(png, "IEND", {});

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
