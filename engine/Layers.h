#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// Named layers of the scene.
namespace Layers {
constexpr int Default = 0;
constexpr int UI = 5;
constexpr int UpgradeBuild = 8;
}  // namespace Layers

// The layer's number for its name, or -1 when unknown.
int LayerFromName(std::string_view name);
constexpr uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace engine
