/*
 * Keeps an object on a path by a fraction from 0 to 1: the setters and Update change the fraction,
 * and Place turns it into a position. Follower and path point at each other, so SetSpline keeps
 * the path's list of followers in step, and a path that goes away clears the pointer held here. A
 * path given by name is looked up only once Awake has run.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Walks one step at a time: "../A/B" goes to the parent, then its child A, then B. Empty steps are
// skipped, so "A//B" equals "A/B", and an empty path gives the starting transform.
Transform* Resolve(Transform* from, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        GameObject* o = from->gameObject()->scene().FindPath(path.substr(1));
        return o ? o->transform() : nullptr;
    }
    Transform* t = from;
    while (t && !path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        if (step == "..") t = t->parent();
        else t = t->Find(step);
    }
    return t;
}
}  // namespace

SplineFollower::~SplineFollower() { SetSpline(nullptr); }

void SplineFollower::OnDestroy() { SetSpline(nullptr); }

void SplineFollower::Awake() {
    awake_ = true;
    ResolvePathReference();
}

void SplineFollower::SetPathReference(std::string path) {
    pathReference_ = std::move(path);
    if (awake_) ResolvePathReference();
}

void SplineFollower::ResolvePathReference() {
    if (pathReference_.empty()) return;
    Transform* target = Resolve(transform(), pathReference_);
    SplinePath* path = target ? target->gameObject()->GetComponent<SplinePath>() : nullptr;
    if (!path) {
        Log::Warning("SplineFollower on " + transform()->Path() + ": no spline path at \"" + pathReference_ + "\"");
        return;
    }
    // Set before SetSpline, which places the object at the current fraction.
    percent_ = startPercent_;
    SetSpline(path);
}

void SplineFollower::SetSpline(SplinePath* path) {
    // Also keeps a follower from being listed twice on one path.
    if (path == spline_) return;
    if (spline_) {
        auto& list = spline_->followers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    spline_ = path;
    if (spline_) {
        spline_->followers_.push_back(this);
        Place();
    }
}

void SplineFollower::SetPercent(double fraction) {
    percent_ = std::clamp(fraction, 0.0, 1.0);
    Place();
}

void SplineFollower::SetDistance(float distance) {
    if (!spline_) return;
    SetPercent(spline_->FractionAtDistance(distance));
}

void SplineFollower::SetStartPercent(double fraction) {
    startPercent_ = std::clamp(fraction, 0.0, 1.0);
    SetPercent(startPercent_);
}

void SplineFollower::Place() {
    // The sample index is updated by the call, so the next search starts where this one ended.
    if (spline_ && transform()) transform()->SetPosition(spline_->EvaluateNear(percent_, nearSample_));
}

void SplineFollower::Update() {
    if (!spline_ || followSpeed_ == 0) return;
    double before = percent_;
    double after = spline_->Travel(before, followSpeed_ * Time::deltaTime(), direction_);
    if (after == before) return;  // resting at an end, or no time passed
    percent_ = after;
    Place();
    // Exact comparison works because Travel clamps: 0.99 plus a step of 0.02 becomes exactly 1.0.
    // The callback comes last, so it sees the object already at the end.
    if ((after == 0.0 || after == 1.0) && onEndReached) onEndReached(*this);
}

}  // namespace engine
