#include "engine/render/Motion.h"

#include <cmath>
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"

namespace engine::render {

namespace {

// Overshoots a little before settling: the pop-in of a floor or a minecar being bought.
float EaseOutBack(float t) {
    t = Clamp01(t);
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

Affine ScaleAbout(Vec3 s, Vec3 lift = {}) { return Affine::TRS(lift, Quat::Identity(), s); }

// A small deterministic hash: particles of one effect keep their directions frame to frame.
float Hash01(uint64_t a, uint64_t b) {
    uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
    x ^= x >> 31;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

Affine AnimatorMotion(const Animator& animator) {
    const std::string& state = animator.currentState();
    const float t = static_cast<float>(animator.stateTime());
    if (state == "FloorShow" || state == "MinecarShow" || state == "BeltOpen") {
        // Pops in from nothing over half a second.
        float s = EaseOutBack(t / 0.5f);
        return ScaleAbout({s, s, s});
    }
    if (state == "EarnShow") {
        // A floating earning grows in quickly and drifts up as it fades.
        float s = 0.6f + 0.4f * EaseOutBack(t / 0.25f);
        return ScaleAbout({s, s, s}, {0, 0.8f * Clamp01(t / 2.0f), 0});
    }
    if (state == "BoxGet") {
        // A squash and a hop when a weapon lands in the box.
        constexpr float kLength = 0.35f;
        if (t < kLength) {
            float k = std::sin(kPi * t / kLength);
            return ScaleAbout({1 + 0.18f * k, 1 - 0.22f * k, 1 + 0.18f * k}, {0, 0.12f * k, 0});
        }
        return Affine::Identity();
    }
    const bool running = state == "run" || state == "Run" || animator.GetBool("isRunning");
    if (running) {
        // A walking bob with a slight sway, two steps a second.
        float phase = 2 * kPi * 2.0f * t;
        float bob = std::fabs(std::sin(phase)) * 0.08f;
        Quat sway = Quat::FromEuler({0, 0, 5.0f * std::sin(phase)});
        return Affine::TRS({0, bob, 0}, sway, {1, 1, 1});
    }
    if (state == "idle" || state == "Idle") {
        float k = std::sin(2 * kPi * 0.5f * t);
        return ScaleAbout({1 - 0.01f * k, 1 + 0.025f * k, 1 - 0.01f * k});
    }
    return Affine::Identity();
}

bool ParticleAt(const ParticleEffect& effect, int index, uint64_t seed, Particle& out) {
    const float duration = effect.duration() > 0.05f ? effect.duration() : 0.05f;
    float elapsed = static_cast<float>(effect.elapsed());
    float t;
    if (effect.loop()) {
        // Staggered: a steady trickle rather than one burst repeating.
        float phase = static_cast<float>(index) / kParticles;
        t = std::fmod(elapsed / duration + phase, 1.0f);
    } else {
        // Each particle lives for most of the effect; a few start a little late.
        float start = 0.15f * Hash01(seed, static_cast<uint64_t>(index) * 7 + 3);
        t = (elapsed / duration - start) / (1 - start);
        if (t < 0 || t > 1) return false;
    }
    const auto i = static_cast<uint64_t>(index);
    const float size = effect.size();
    if (effect.loop()) {
        // A steady plume (smoke from a chimney): puffs rise and drift, growing as they fade.
        float yaw = 2 * kPi * Hash01(seed, i * 5 + 1);
        float drift = 0.25f * Hash01(seed, i * 5 + 2);
        out.offset = Vec3{std::cos(yaw) * drift * t, 0.9f * t, std::sin(yaw) * drift * t} * size;
        out.radius = size * (0.08f + 0.14f * t);
        out.alpha = 0.75f * (1 - t) * (t < 0.15f ? t / 0.15f : 1.0f);
        return true;
    }
    float yaw = 2 * kPi * Hash01(seed, i * 3 + 0);
    float up = 0.35f + 0.65f * Hash01(seed, i * 3 + 1);  // mostly upwards
    float speed = 0.55f + 0.45f * Hash01(seed, i * 3 + 2);
    float side = std::sqrt(std::max(0.0f, 1 - up * up));
    Vec3 dir{std::cos(yaw) * side, up, std::sin(yaw) * side};
    float travel = 1 - (1 - t) * (1 - t);  // fast out, slowing down
    out.offset = dir * (size * speed * travel * 0.6f) + Vec3{0, -0.25f * size * t * t, 0};
    out.radius = size * 0.07f * (1.2f - 0.8f * t);
    out.alpha = (1 - t) * (t < 0.1f ? t / 0.1f : 1.0f);
    return true;
}

}  // namespace engine::render
