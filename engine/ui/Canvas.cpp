/*
 * Tracks live canvases in one process-wide registry and works out the drawing order of the root
 * ones on request. Constructor and destructor keep the list current, and InDrawOrder filters and
 * sorts it afresh, so changes of layer, order or parent need no notification.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {
namespace {

struct Registry {
    std::vector<Canvas*> live;    // creation order
    std::vector<Canvas*> sorted;  // scratch for InDrawOrder
    uint64_t nextSequence = 1;
};
// Never freed: canvases unregister from their destructors, which may run at process exit.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

Canvas::Canvas() {
    Registry& r = R();
    sequence_ = r.nextSequence++;
    r.live.push_back(this);
}

Canvas::~Canvas() {
    auto& live = R().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Canvas::SetSortingLayer(int layer) { sortingLayer_ = std::clamp(layer, 0, kLayerCount - 1); }

bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    // Starts at the parent, since this canvas would otherwise find itself.
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvasOf(const Transform* t) {
    Canvas* found = nullptr;
    // Climbs to the top without stopping at the first hit, so the last canvas found is the
    // outermost.
    for (; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

const std::vector<Canvas*>& Canvas::InDrawOrder() {
    Registry& r = R();
    r.sorted.clear();
    for (Canvas* c : r.live)
        if (c->gameObject() && !c->gameObject()->destroyed() && c->isRootCanvas()) r.sorted.push_back(c);
    std::sort(r.sorted.begin(), r.sorted.end(), [](const Canvas* a, const Canvas* b) {
        // Layer outranks order: layer 0 with order 5 draws before layer 1 with order 0.
        if (a->sortingLayer_ != b->sortingLayer_) return a->sortingLayer_ < b->sortingLayer_;
        if (a->sortOrder_ != b->sortOrder_) return a->sortOrder_ < b->sortOrder_;
        // Sequence numbers are unique, which settles ties that std::sort, not being stable, could
        // otherwise reorder.
        return a->sequence_ < b->sequence_;
    });
    return r.sorted;
}

}  // namespace engine
