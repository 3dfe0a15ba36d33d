#pragma once
#include <any>
#include <array>
#include <cstring>
#include <map>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/SendType.h"
#include "framework/Singleton.h"

// The boxed arguments of one post.
using MsgArgs = std::vector<std::any>;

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
        const std::vector<BroadcastCallBack> copy = it->second;  // the post keeps its own list
        for (const auto& c : copy) c(args);
    }
    // Handlers per kind, in registration order. A kind's list stays once created.
    std::map<T, std::vector<BroadcastCallBack>> broadcastTable;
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
