#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/spline/SplinePath.h"

namespace engine {

// Moves its object along a SplinePath: every Update by followSpeed × Time::deltaTime() in its
// direction. It stops exactly at fraction 1 going forward and exactly at 0 going backward; a
// negative speed runs the other way. Its object sits at Evaluate(percent()) whenever it moves.
class SplineFollower : public Behaviour {
public:
    ~SplineFollower() override;

    SplinePath* spline() const { return spline_; }
    // Puts the object on the new path at the current fraction (nullptr: no path).
    void SetSpline(SplinePath* path);
    float followSpeed() const { return followSpeed_; }
    void SetFollowSpeed(float unitsPerSecond) { followSpeed_ = unitsPerSecond; }
    SplineDirection direction() const { return direction_; }
    void SetDirection(SplineDirection value) { direction_ = value; }

    double percent() const { return percent_; }
    // Moves to a fraction now (clamped to 0 … 1).
    void SetPercent(double fraction);
    // Moves to the point at `distance` from the path's start.
    void SetDistance(float distance);
    // The fraction the follower starts from; setting it moves the follower there now.
    double startPercent() const { return startPercent_; }
    void SetStartPercent(double fraction);
    // Back to the start fraction.
    void Restart() { SetPercent(startPercent_); }

    // Called when moving brings the follower to fraction 0 or 1 (once per arrival).
    std::function<void(SplineFollower&)> onEndReached;

    // A path named relative to this object ("../OreLine/Path0", "." and ".." allowed; a leading
    // "/" starts from the scene), looked up in Awake so templates can refer to their own parts
    // (at once when set on a follower already awake).
    void SetPathReference(std::string path);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class SplinePath;
    void Place();
    void ResolvePathReference();

    SplinePath* spline_ = nullptr;
    float followSpeed_ = 1;
    SplineDirection direction_ = SplineDirection::Forward;
    double percent_ = 0;
    double startPercent_ = 0;
    std::size_t nearSample_ = 0;  // where on the path's length table it was last placed
    std::string pathReference_;
    bool awake_ = false;
};

}  // namespace engine
