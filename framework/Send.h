#pragma once
#include <any>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/SendType.h"
#include "framework/Singleton.h"

// The boxed arguments of one post, kept in place: posting allocates nothing for them (a value
// std::any cannot hold in place, such as a string, still allocates its own box).
class MsgArgs {
public:
    static constexpr std::size_t kMost = 4;

    MsgArgs() = default;
    MsgArgs(std::initializer_list<std::any> values) {
        if (values.size() > kMost) throw std::length_error("a post carries at most 4 arguments");
        for (const std::any& v : values) values_[size_++] = v;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::any& operator[](std::size_t i) const { return values_[i]; }
    const std::any& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("argument " + std::to_string(i) + " of a post with " +
                                                std::to_string(size_));
        return values_[i];
    }
    const std::any* begin() const { return values_.data(); }
    const std::any* end() const { return values_.data() + size_; }

private:
    std::array<std::any, kMost> values_;
    std::size_t size_ = 0;
};

// A bus handler: a target object and one of its member functions. Two handlers are equal when both
// the target and the member function are the same.
class BroadcastCallBack {
public:
    template <class C>
    BroadcastCallBack(C* target, void (C::*fn)(const MsgArgs&))
        : target_(target), type_(typeid(fn)), invoke_(&Invoke<C>) {
        static_assert(sizeof(fn) <= sizeof(Key));
        std::memcpy(key_.data(), &fn, sizeof(fn));
    }

    void operator()(const MsgArgs& args) const { invoke_(target_, key_, args); }
    bool operator==(const BroadcastCallBack& o) const {
        return target_ == o.target_ && type_ == o.type_ && key_ == o.key_;
    }
    const void* target() const { return target_; }

private:
    // The member function is kept as its bytes so that handlers stay plain copyable values.
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class C>
    static void Invoke(void* target, const Key& key, const MsgArgs& args) {
        void (C::*fn)(const MsgArgs&);
        std::memcpy(&fn, key.data(), sizeof(fn));
        (static_cast<C*>(target)->*fn)(args);
    }
    void* target_;
    std::type_index type_;
    Key key_{};
    void (*invoke_)(void*, const Key&, const MsgArgs&);
};

// A synchronous bus over kind T. Handlers run in registration order inside the post; a handler
// added or removed during a post counts from the next post; nothing is caught.
template <class T, class U>
class BaseSend : public Singleton<U> {
public:
    void BaseRegisterMsg(T type, const BroadcastCallBack& callback) {
        auto& list = broadcastTable[type];
        for (const auto& c : list)
            if (c == callback) return;
        list.push_back(callback);
    }
    void BaseUnregisterMsg(T type, const BroadcastCallBack& callback) {
        auto it = broadcastTable.find(type);
        if (it == broadcastTable.end()) return;
        auto& list = it->second;
        for (auto c = list.begin(); c != list.end(); ++c)
            if (*c == callback) {
                list.erase(c);
                return;
            }
    }
    void BaseSendMsg(T type, const MsgArgs& args) {
        auto it = broadcastTable.find(type);
        if (it == broadcastTable.end()) return;
        // The post keeps its own copy of the list, in a buffer of its nesting depth that is kept
        // from post to post: a post allocates nothing once its depth has seen as many handlers.
        if (depth_ == snapshots_.size()) snapshots_.emplace_back();
        std::vector<BroadcastCallBack>& copy = snapshots_[depth_];
        copy.assign(it->second.begin(), it->second.end());
        ++depth_;
        struct Leave {
            std::size_t& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        for (const auto& c : copy) c(args);
    }
    // Handlers per kind, in registration order. A kind's list stays once created.
    std::map<T, std::vector<BroadcastCallBack>> broadcastTable;

private:
    // One handler list per post under way, the outermost first (a deque: taking a deeper one
    // leaves the others where they are).
    std::deque<std::vector<BroadcastCallBack>> snapshots_;
    std::size_t depth_ = 0;
};

// The game's bus.
class Send : public BaseSend<SendType, Send> {
public:
    static void SendMsg(SendType type, const MsgArgs& args = EmptyArgs()) { Instance().BaseSendMsg(type, args); }
    static void RegisterMsg(SendType type, const BroadcastCallBack& callback) {
        Instance().BaseRegisterMsg(type, callback);
    }
    static void UnregisterMsg(SendType type, const BroadcastCallBack& callback) {
        Instance().BaseUnregisterMsg(type, callback);
    }
    // The one array posted by kinds without arguments.
    static const MsgArgs& EmptyArgs() {
        static const MsgArgs empty;
        return empty;
    }

private:
    friend class Singleton<Send>;
    Send() = default;
};
