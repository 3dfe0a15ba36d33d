#include "engine/render/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/render/Workers.h"

namespace engine::render {

namespace {

// The fastest level still packs a game frame into about a thirtieth of its raw size.
constexpr int kLevel = 1;
// Bands of rows are compressed side by side on the worker threads, a few per thread, so a thread
// that wakes late takes fewer; a band of less than this many bytes is not worth its stream's
// restart.
constexpr std::size_t kMinBandBytes = 48 * 1024;
constexpr int kBandsPerThread = 2;
// Rows are turned into PNG's layout this many bytes at a time, so no copy of the frame is made.
constexpr std::size_t kChunkBytes = 32 * 1024;

void Be32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

// The compressor's memory, touched as it is handed out: a compressor readied ahead faults in all
// its pages then, not while it compresses.
voidpf TouchedAlloc(voidpf, uInt items, uInt size) {
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    void* p = std::malloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}
void Free(voidpf, voidpf p) { std::free(p); }

std::size_t RowBytes(int width) { return static_cast<std::size_t>(width) * 3 + 1; }
int ChunkRows(int width) { return static_cast<int>(std::max<std::size_t>(1, kChunkBytes / RowBytes(width))); }

// A deflate stream and the buffer rows are turned into PNG's layout in: one for each thread that
// may compress at once, taken by a band for its time and kept for the next screenshot.
struct Compressor {
    z_stream z{};
    bool started = false;
    std::vector<uint8_t> chunk;

    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() {
        if (started) deflateEnd(&z);
    }

    // Made, with room for the rows of `width` pixels; false when zlib fails.
    bool Ready(int width) {
        if (!started) {
            z.zalloc = TouchedAlloc;
            z.zfree = Free;
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
            started = true;
        }
        const std::size_t bytes = RowBytes(width) * static_cast<std::size_t>(ChunkRows(width));
        if (chunk.size() < bytes) chunk.resize(bytes);
        return true;
    }
};

std::vector<std::unique_ptr<Compressor>> g_compressors;
std::vector<Compressor*> g_idle;
std::mutex g_idleMutex;

// As many compressors as `bands` may take at once on the threads there are; on the calling
// thread, between batches.
void MakeCompressors(int bands) {
    const auto wanted = static_cast<std::size_t>(std::min(bands, Workers::Count()));
    while (g_compressors.size() < wanted) {
        g_compressors.push_back(std::make_unique<Compressor>());
        g_idle.push_back(g_compressors.back().get());
    }
}

Compressor& TakeCompressor() {
    std::lock_guard lock(g_idleMutex);
    Compressor* c = g_idle.back();
    g_idle.pop_back();
    return *c;
}

void GiveBack(Compressor& c) {
    std::lock_guard lock(g_idleMutex);
    g_idle.push_back(&c);
}

// One band of rows as PNG wants them (a filter byte, none: the frame's flat areas compress well
// enough without, and faster; then RGB), compressed as raw deflate data. Every band but the last
// ends on a byte boundary without closing the stream, so the bands join into one stream. A band
// keeps its buffer for the next screenshot.
struct Band {
    int firstRow = 0, rows = 0;
    std::vector<uint8_t> packed;
    uLong adler = 0;
    std::size_t rawBytes = 0;
    bool ok = false;

    // Room for the compressed rows of `width` pixels: a frame packs small; the output grows when
    // one does not.
    void Ready(int width) {
        rawBytes = RowBytes(width) * static_cast<std::size_t>(rows);
        packed.resize(std::max<std::size_t>(rawBytes / 16, 4096));
    }

    // Runs deflate over what is in z's input until it is used up (or the stream ends), growing
    // the output as needed.
    bool Deflate(z_stream& z, int flush) {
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

    void Compress(Compressor& c, int width, const uint32_t* argb, int pitchBytes, bool last) {
        ok = false;
        if (!c.Ready(width) || deflateReset(&c.z) != Z_OK) return;
        z_stream& z = c.z;
        Ready(width);
        const std::size_t rowBytes = RowBytes(width);
        const int chunkRows = ChunkRows(width);
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        adler = adler32(0, nullptr, 0);
        for (int y0 = 0; y0 < rows; y0 += chunkRows) {
            const int n = std::min(chunkRows, rows - y0);
            for (int y = 0; y < n; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const uint8_t*>(argb) + static_cast<std::ptrdiff_t>(firstRow + y0 + y) * pitchBytes);
                uint8_t* out = c.chunk.data() + rowBytes * static_cast<std::size_t>(y);
                *out++ = 0;
                for (int x = 0; x < width; ++x, out += 3) {
                    const uint32_t p = src[x];
                    out[0] = static_cast<uint8_t>(p >> 16);
                    out[1] = static_cast<uint8_t>(p >> 8);
                    out[2] = static_cast<uint8_t>(p);
                }
            }
            const auto bytes = static_cast<uInt>(rowBytes * static_cast<std::size_t>(n));
            adler = adler32(adler, c.chunk.data(), bytes);
            z.next_in = c.chunk.data();
            z.avail_in = bytes;
            if (!Deflate(z, Z_NO_FLUSH)) return;
        }
        z.avail_in = 0;
        if (!Deflate(z, last ? Z_FINISH : Z_SYNC_FLUSH)) return;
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

// Kept for the next screenshot: their buffers are made once.
std::vector<std::unique_ptr<Band>> g_bands;
int g_readyWidth = 0;

// The bands a frame is compressed in, their rows set.
int SplitIntoBands(int width, int height) {
    const std::size_t bytes = RowBytes(width) * static_cast<std::size_t>(height);
    const auto most = static_cast<std::size_t>(Workers::Count()) * kBandsPerThread;
    const int count = static_cast<int>(std::clamp<std::size_t>(bytes / kMinBandBytes, 1, std::min<std::size_t>(most, height)));
    while (g_bands.size() < static_cast<std::size_t>(count)) g_bands.push_back(std::make_unique<Band>());
    for (int i = 0; i < count; ++i) {
        g_bands[i]->firstRow = height * i / count;
        g_bands[i]->rows = height * (i + 1) / count - g_bands[i]->firstRow;
    }
    return count;
}

}  // namespace

int ReadyPng(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    g_readyWidth = width;
    MakeCompressors(SplitIntoBands(width, height));
    return static_cast<int>(g_compressors.size());
}

void ReadyPngPiece(int piece) {
    g_compressors[static_cast<std::size_t>(piece)]->Ready(g_readyWidth);
    // And the bands' buffers, shared out among the pieces.
    for (std::size_t i = static_cast<std::size_t>(piece); i < g_bands.size(); i += g_compressors.size())
        g_bands[i]->Ready(g_readyWidth);
}

bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* argb, int pitchBytes,
              std::string& error) {
    if (width <= 0 || height <= 0 || !argb) {
        error = "cannot write " + file.string() + ": no frame";
        return false;
    }
    const int count = SplitIntoBands(width, height);
    MakeCompressors(count);
    auto& bands = g_bands;
    const std::function<void(int)> compress = [&](int i) {
        Compressor& c = TakeCompressor();
        bands[i]->Compress(c, width, argb, pitchBytes, i == count - 1);
        GiveBack(c);
    };
    Workers::Begin(count, compress);
    // The file is opened meanwhile: making or emptying one can keep the file system a while.
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    const int openError = errno;
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);  // the file goes to the system in one write
    Workers::Wait();
    if (!f) {
        error = "cannot write " + file.string() + ": " + std::strerror(openError);
        return false;
    }
    // What was opened goes again when the file cannot be written whole.
    auto fail = [&](const std::string& why, bool open) {
        if (open) std::fclose(f);
        error = "cannot write " + file.string() + ": " + why;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    };

    // One zlib stream over an IDAT chunk per band: its header first, the Adler-32 of all the rows last.
    uLong adler = bands[0]->adler;
    for (int i = 0; i < count; ++i) {
        if (!bands[i]->ok) return fail("the frame did not compress", true);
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

    if (std::fwrite(png.data(), 1, png.size(), f) != png.size()) return fail(std::strerror(errno), true);
    if (std::fclose(f) != 0) return fail(std::strerror(errno), false);
    return true;
}

}  // namespace engine::render
