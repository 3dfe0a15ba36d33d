#include "scene/BezierMgr.h"

#include "engine/Time.h"
#include "engine/Transform.h"
#include "scene/Bezier.h"

using engine::Vec3;

namespace {
// The late game has at most 47 flights in the air at once (over game hours, fast-forwarded too):
// records for twice that are made at start, so no frame makes one.
constexpr std::size_t kRecordsAtStart = 96;
}  // namespace

BezierMgr::BezierMgr() {
    records_.reserve(kRecordsAtStart);
    ListUse.reserve(kRecordsAtStart);
    ListUnUse.reserve(kRecordsAtStart);
    for (std::size_t i = 0; i < kRecordsAtStart; ++i) {
        auto proxy = std::make_unique<BezierProxy>();
        proxy->path.reserve(3 * Bezier::baseCount + 1);  // the three track points of every flight
        ListUnUse.push_back(proxy.get());
        records_.push_back(std::move(proxy));
    }
}

void BezierProxy::SetFollow(engine::Transform* item_, Vec3 target_, float height_, float time, std::function<void()> action_) {
    item = item_;
    target = target_;
    height = height_;
    flyTime = time;
    action = std::move(action_);
    firstPos = item ? item->position() : Vec3{};
    curTime = 0;
    if (time > 0) inUse = true;
    GetPath();
}

void BezierProxy::GetPath() {
    Vec3 toTarget = target - firstPos;
    float dist = toTarget.Length();
    Vec3 d = dist > 0 ? toTarget / dist : Vec3{};
    float h = dist * 0.5f;
    const Vec3 track[3] = {firstPos, firstPos + d * h + Vec3{0, height, 0}, target};
    Bezier::GetTrackPoint(track, path);
}

void BezierProxy::OnUpdate() {
    if (!inUse) return;
    curTime += engine::Time::deltaTime();
    if (item) item->SetPosition(Bezier::Interp(path, curTime / flyTime));
    if (curTime >= flyTime) {
        curTime = 0;
        inUse = false;
        auto done = std::move(action);
        action = nullptr;
        if (done) done();
    }
}

void BezierMgr::AddFollow(engine::Transform* item, Vec3 target, float height, float time, std::function<void()> action) {
    BezierProxy* proxy = nullptr;
    if (!ListUnUse.empty()) {
        proxy = ListUnUse.front();
        ListUnUse.erase(ListUnUse.begin());
    } else {
        records_.push_back(std::make_unique<BezierProxy>());
        proxy = records_.back().get();
    }
    ListUse.push_back(proxy);
    proxy->SetFollow(item, target, height, time, std::move(action));
}

void BezierMgr::Update() {
    // Landing actions may start new flights (appended, reached later in this pass); a landed
    // flight leaves the list without the next one missing its step.
    for (std::size_t i = 0; i < ListUse.size();) {
        BezierProxy* p = ListUse[i];
        bool wasRunning = p->inUse;
        p->OnUpdate();
        if (wasRunning && !p->inUse) {
            // Actions only append, so the landed record is still at i.
            ListUnUse.push_back(p);
            ListUse.erase(ListUse.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
