#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Raster.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine::render {

class Renderer;

// A frame drawn with SDL's software renderer into memory: no window and no display needed, and
// the same pixels on every machine. Used for screenshots, tests and the benchmark.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False (with error()) when the surface or the renderer could not be made.
    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the current frame of the scene.
    void Draw();
    // A pixel of the last frame; (0, 0) is the top-left corner, as in the PNG.
    Rgba8 Pixel(int x, int y) const;
    // Writes the last frame as PNG; false with a message naming the file when it cannot.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;

    // Once the work readying the target is done: its text faces open on the worker threads.
    Renderer& renderer() {
        FinishReady();
        return *renderer_;
    }

private:
    // Waits for the memory made ready on the worker threads and hands the heap to the allocator.
    void FinishReady();

    int width_, height_;
    std::unique_ptr<uint32_t[]> pixels_;  // the surface's
    char* heap_ = nullptr;                // touched beside the frame, freed before the first draw
    std::function<void(int)> ready_;      // the work making it ready, while it runs
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::string error_;
};

// Draws the current frame at the game's screen size with the software renderer and writes it to
// `file` as PNG. False with a message when it cannot.
bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

// Readies the target SaveScreenshot will draw into for the game's screen size, as it is now: the
// worker threads start, and touch its memory, make the PNG writer's compressors and open its text
// faces while the caller goes on (a run before its screenshot plays the game meanwhile). Nothing
// when it is ready.
void ReadyScreenshot();

// For a process about to end: the screenshot target is not torn down (its textures, faces and
// memory freed one by one) when the world ends, but left to the system.
void LeaveScreenshotsToExit();

}  // namespace engine::render
