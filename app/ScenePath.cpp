/*
 * Walks a slash-separated path from left to right and returns the object its last segment names.
 * For each segment FindScenePath calls ParseSegment to split the text into a name and an index,
 * then Nth to look it up: in the whole scene while no object has been found yet, afterwards among
 * the direct children of the last one. A null parent stands for the scene in both Nth and Missing.
 * Only when a lookup fails does Missing search again to word the error.
 */
#include "app/ScenePath.h"

#include <optional>

#include "app/Numbers.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace {

using engine::GameObject;
using engine::QuoteForMessage;
using engine::Transform;

struct Segment {
    std::string_view name;
    std::size_t index = 0;  // which object of that name, from 0
};

// "name" or "name[k]"; sets `error` when the segment is malformed.
std::optional<Segment> ParseSegment(std::string_view text, std::string& error) {
    const std::size_t open = text.find('[');
    if (text.empty()) {
        error = "an empty name (two slashes in a row, or one at an end)";
    } else if (open == std::string_view::npos) {
        if (text.back() != ']') return Segment{text, 0};
        error = "\"]\" without \"[\" in " + QuoteForMessage(text);
    } else if (text.back() != ']') {
        error = "\"[\" not closed by \"]\" at the end of " + QuoteForMessage(text);
    } else if (open == 0) {
        error = "no name before \"[\" in " + QuoteForMessage(text);
    } else {
        // The last character is "]" and "[" comes before it, so the length cannot go below zero.
        // For "imgSword[1]", open is 8 and the size 11: one character from position 9, "1".
        const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
        auto k = ParseInt(digits);
        // The digit test refuses signs and other characters whatever ParseInt accepts. "a[1][2]"
        // yields "1][2" and fails here.
        if (k && *k >= 0 && digits.find_first_not_of("0123456789") == std::string_view::npos)
            return Segment{text.substr(0, open), static_cast<std::size_t>(*k)};
        error = "bad index in " + QuoteForMessage(text) + " (expected name[k], k a whole number from 0)";
    }
    return std::nullopt;
}

// Counts down `left` over the objects named `name` at and below `t`, in FindByName's order.
GameObject* NthDepthFirst(Transform* t, std::string_view name, bool wantActive, std::size_t& left) {
    GameObject* o = t->gameObject();
    if (o->destroyed()) return nullptr;
    // The order of the tests matters: left drops only on an object that matches both name and
    // active state. With left at 1, the first match lowers it to 0 and the second is returned.
    if (o->name() == name && o->activeInHierarchy() == wantActive && left-- == 0) return o;
    for (Transform* c : t->children())
        if (GameObject* hit = NthDepthFirst(c, name, wantActive, left)) return hit;
    return nullptr;
}

// The k-th object of that name in the scene (parent null) or among the children of `parent`.
GameObject* Nth(const GameObject* parent, std::string_view name, std::size_t k) {
    // One countdown runs through all roots and both passes below. With two active matches and one
    // inactive, index 2 is the inactive one.
    std::size_t left = k;
    if (parent) {
        for (Transform* c : parent->transform()->children())
            if (!c->gameObject()->destroyed() && c->gameObject()->name() == name && left-- == 0) return c->gameObject();
        return nullptr;
    }
    for (bool wantActive : {true, false})
        for (Transform* root : engine::Scene::Current().roots())
            if (GameObject* hit = NthDepthFirst(root, name, wantActive, left)) return hit;
    return nullptr;
}

// Why a segment found nothing; an index past the end says how many there are.
std::string Missing(const GameObject* parent, std::string_view parentPath, const Segment& s) {
    const std::string where = parent ? " under " + QuoteForMessage(parentPath) : " in the scene";
    if (s.index == 0) return (parent ? "no child named " : "no object named ") + QuoteForMessage(s.name) + where;
    // Nth fails at the first index past the end, so the loop stops at the number of matches.
    std::size_t count = 0;
    while (Nth(parent, s.name, count)) ++count;
    const char* noun = parent ? (count == 1 ? " child" : " children") : (count == 1 ? " object" : " objects");
    return "only " + std::to_string(count) + noun + " named " + QuoteForMessage(s.name) + where;
}

}  // namespace

GameObject* FindScenePath(std::string_view path, std::string& error) {
    GameObject* at = nullptr;
    std::size_t start = 0;
    while (true) {
        // A slash at the end leaves an empty last segment, which ParseSegment refuses, as it does
        // an empty path.
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        std::string why;
        auto segment = ParseSegment(path.substr(start, end - start), why);
        if (!segment) {
            error = "bad path " + QuoteForMessage(path) + ": " + why;
            return nullptr;
        }
        GameObject* next = Nth(at, segment->name, segment->index);
        if (!next) {
            // The parent's path stops before the slash: if C is missing in "A/B/C", start is 4 and
            // the first 3 characters give "A/B".
            error = "no object at " + QuoteForMessage(path) + ": " +
                    Missing(at, path.substr(0, start == 0 ? 0 : start - 1), *segment);
            return nullptr;
        }
        if (slash == std::string_view::npos) return next;
        at = next;
        start = slash + 1;
    }
}
