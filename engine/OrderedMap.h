/*
 * Keeps the pairs in a vector, which gives the order, and a hash index from key to vector
 * position, which gives the lookup. Adding and erasing update both, so that an index entry equals
 * its key's place. Pointers, references and iterators point into the vector: adding or erasing may
 * invalidate them.
 */
#pragma once
#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A map walked in insertion order. Replacing a key keeps its place; erasing keeps the order of the
// rest. Lookups are hashed.
template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // An absent key is added at the end with V{}, so V must be default-constructible here and in
    // Set; Find looks without adding.
    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return items_[it->second].second;
        // The size before the push is the position the new pair will take.
        index_.emplace(key, items_.size());
        items_.emplace_back(key, V{});
        return items_.back().second;
    }
    // Adds or replaces; a replaced key keeps its place.
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    // Adds only when absent; returns whether it added.
    bool TryAdd(const K& key, V value) {
        if (Contains(key)) return false;
        index_.emplace(key, items_.size());
        items_.emplace_back(key, std::move(value));
        return true;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool Erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        std::size_t pos = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
        // Pairs behind the gap moved down by one: erasing A from A, B, C (0, 1, 2) leaves B at 0
        // and C at 1. This walk makes Erase linear in the map's size.
        for (auto& [k, p] : index_)
            if (p > pos) --p;
        return true;
    }
    void Clear() {
        items_.clear();
        index_.clear();
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    // No bounds check: position must be below size().
    const value_type& At(std::size_t position) const { return items_[position]; }

private:
    std::vector<value_type> items_;
    std::unordered_map<K, std::size_t, Hash> index_;
};

}  // namespace engine
