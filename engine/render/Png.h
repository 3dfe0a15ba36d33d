#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::render {

// Writes an opaque 8-bit RGB PNG of `width` × `height` pixels given as 0xAARRGGBB words, rows from
// the top `pitchBytes` apart (an SDL ARGB8888 surface); the alpha byte is ignored. Compressed at
// the fastest level, bands of rows on threads side by side: a screenshot is written while the
// game waits for it. False with a message naming the file when it cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* argb, int pitchBytes,
              std::string& error);

// Readies the compressors and buffers the first PNG of a frame this size needs (each thread's
// first compressor setup and the memory it touches cost more than a later band). ReadyPng, on
// the caller, returns how many pieces of work there are; ReadyPngPiece(i) does one, on any thread,
// and all are done before the next WritePng.
int ReadyPng(int width, int height);
void ReadyPngPiece(int piece);

}  // namespace engine::render
