#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A short visual burst the renderer draws while it plays. Playing ends by itself after
// `duration` seconds of game time unless it loops; deactivating the object stops it, and with
// playOnAwake it starts whenever its object becomes active.
class ParticleEffect : public Component {
public:
    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const;
    // Seconds of game time since the last Play.
    double elapsed() const;

    float duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds; }
    bool loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }
    Color color() const { return color_; }
    void SetColor(Color value) { color_ = value; }
    // How far the burst spreads, in local units before the object's scale.
    float size() const { return size_; }
    void SetSize(float value) { size_ = value; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

    void Awake() override;
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    float duration_ = 1;
    bool loop_ = false;
    Color color_ = Color::White();
    float size_ = 1;
    bool playOnAwake_ = false;
    mutable bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace engine
