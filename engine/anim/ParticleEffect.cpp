#include "engine/anim/ParticleEffect.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

void ParticleEffect::Play() {
    playing_ = true;
    startedAt_ = Time::time();
}

bool ParticleEffect::IsPlaying() const {
    if (!playing_) return false;
    // Ends lazily: nothing has to step an effect that nobody looks at.
    if (!loop_ && elapsed() >= duration_) playing_ = false;
    return playing_;
}

double ParticleEffect::elapsed() const { return Time::time() - startedAt_; }

void ParticleEffect::Awake() {
    if (playOnAwake_ && gameObject() && gameObject()->activeInHierarchy()) Play();
}

void ParticleEffect::OnActiveChanged(bool activeInHierarchy) {
    if (!activeInHierarchy) Stop();
    else if (playOnAwake_) Play();
}

}  // namespace engine
