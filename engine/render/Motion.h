#pragma once
#include <cstdint>

#include "engine/render/Affine.h"

namespace engine {
class Animator;
class ParticleEffect;
}

namespace engine::render {

// What the renderer adds to an animated object's own placement: the known animator states and
// boolean parameters turned into motion (pop-ins, bounces, a walking bob). Applied in the
// object's local space after its transform, so children move along with it.
Affine AnimatorMotion(const Animator& animator);

// One particle of an effect at a moment (a burst flying apart, or a looping plume rising): where it is relative to the effect (local units before the
// object's scale), how big (the same units) and how opaque. `index` runs 0 … kParticles - 1.
struct Particle {
    Vec3 offset;
    float radius = 0;
    float alpha = 0;
};
constexpr int kParticles = 14;
// Whether the particle is drawn now (a looping effect staggers its particles).
bool ParticleAt(const ParticleEffect& effect, int index, uint64_t seed, Particle& out);

}  // namespace engine::render
