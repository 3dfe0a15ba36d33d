#include "engine/render/OffscreenTarget.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Input.h"
#include "engine/World.h"
#ifndef FORGEWORKS_NO_PNG_WRITER
#include "engine/render/Png.h"
#endif
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Workers.h"

namespace engine::render {

namespace {

// Heap for the drawing thread to grow into: the allocator keeps blocks this large on its heap (not
// mapped apart and given back at once) and does not return its free top to the system, so what is
// touched now and freed serves the allocations that follow. Nothing where the allocator is another.
char* ReadyHeap(std::size_t bytes) {
#ifdef __GLIBC__
    static bool set = false;
    if (!set) {
        set = true;
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
    return static_cast<char*>(std::malloc(bytes));
#else
    (void)bytes;
    return nullptr;
#endif
}

}  // namespace

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error_ = "bad frame size " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels_.reset(new uint32_t[pixels]);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a frame in memory: ") + SDL_GetError();
        return;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        error_ = std::string("cannot start the software renderer: ") + SDL_GetError();
        return;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    // A screenshot shows every sprite at its proper size at once.
    renderer_->SetSpritePixelBudget(-1);

    // A frame's memory is new to the process, and the system hands it out page by page on first
    // touch, slowly: a large one is touched on the worker threads side by side. So is the heap the
    // first frame draws with on this thread (its textures, the scene's buffers: 2.5 MiB at
    // 540x960, 5 at 1080x1920), made ready here and given back to the allocator for it, and so
    // are the PNG writer's compressors and the text faces (opening one and hinting its first
    // glyph is the longest part of the first frame's text). That goes on while the caller does
    // other work, up to the first Draw.
    const std::size_t heapWanted = pixels * 2 + (2u << 20);
    heap_ = ReadyHeap(heapWanted);
    const std::size_t heapBytes = heap_ ? heapWanted : 0;
    const std::size_t bytes = pixels * 4 + heapBytes;
    const int slices = static_cast<int>(std::clamp<std::size_t>(bytes / (1 << 20), 1, Workers::Count()));
#ifdef FORGEWORKS_NO_PNG_WRITER
    const int compressors = 0;
#else
    const int compressors = ReadyPng(width, height);
#endif
    ready_ = [this, bytes, slices, pixels](int i) {
        if (i == 0) {  // the longest piece, first
            renderer_->texts().OpenFaces();
            return;
        }
        if (--i >= slices) {
#ifndef FORGEWORKS_NO_PNG_WRITER
            ReadyPngPiece(i - slices);
#endif
            return;
        }
        // Slice i of the frame followed by the heap, as one run of bytes.
        for (std::size_t at = bytes * i / slices, end = bytes * (i + 1) / slices; at < end;) {
            if (at < pixels * 4) {
                const std::size_t stop = std::min(end, pixels * 4);
                std::memset(reinterpret_cast<char*>(pixels_.get()) + at, 0, stop - at);
                at = stop;
            } else {
                std::memset(heap_ + (at - pixels * 4), 0, end - at);
                at = end;
            }
        }
    };
    Workers::Begin(1 + slices + compressors, ready_);
}

OffscreenTarget::~OffscreenTarget() {
    FinishReady();
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::FinishReady() {
    if (!ready_) return;
    Workers::Wait();
    ready_ = nullptr;
    std::free(heap_);
    heap_ = nullptr;
}

void OffscreenTarget::Draw() {
    FinishReady();
    if (!renderer_) return;
    renderer_->DrawFrame();
    SDL_RenderFlush(sdl_);
}

Rgba8 OffscreenTarget::Pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
}

bool OffscreenTarget::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (!surface_) {
        error = "no frame to save: " + error_;
        return false;
    }
#ifdef FORGEWORKS_NO_PNG_WRITER
    // The browser build has no zlib: its page takes the pictures.
    (void)file;
    error = "this build writes no PNG files";
    return false;
#else
    return WritePng(file, width_, height_, static_cast<const uint32_t*>(surface_->pixels), surface_->pitch, error);
#endif
}

namespace {
// The screenshot target outlives each screenshot, so the sprites and texts it has drawn are drawn
// only once per process (and size). Dropped when the world is reset, unless the process is about
// to end: then it is left to the system, which takes it back at once.
OffscreenTarget* g_shots = nullptr;
bool g_leaveToExit = false;

void DropShots() {
    if (g_leaveToExit) return;  // kept where it is: still reachable, not a leak
    delete g_shots;
    g_shots = nullptr;
}

// The screenshot target of the screen's size, made when there is none; nullptr with `error` when
// it cannot be.
OffscreenTarget* Shots(std::string& error) {
    Vec2 size = Input::screenSize();
    const int w = static_cast<int>(std::lround(size.x)), h = static_cast<int>(std::lround(size.y));
    if (g_shots && (g_shots->width() != w || g_shots->height() != h)) DropShots();
    if (!g_shots) {
        auto target = std::make_unique<OffscreenTarget>(w, h);
        if (!target->ok()) {
            error = target->error();
            return nullptr;
        }
        g_shots = target.release();
        AtWorldReset(DropShots);
    }
    return g_shots;
}

}  // namespace

void LeaveScreenshotsToExit() {
    Workers::Wait();  // what they were readying it with is done
    g_leaveToExit = true;
}

void ReadyScreenshot() {
    std::string ignored;  // SaveScreenshot reports it
    Shots(ignored);
}

bool SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!Shots(error)) return false;
    g_shots->Draw();
    return g_shots->SavePng(file, error);
}

}  // namespace engine::render
