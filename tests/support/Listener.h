#pragma once
#include <vector>

#include "framework/Send.h"

namespace test {

// Counts the posts of one message kind and keeps their arguments, for as long as it lives.
struct Listener {
    SendType type;
    int count = 0;
    std::vector<MsgArgs> args;
    explicit Listener(SendType t) : type(t) { Send::RegisterMsg(type, {this, &Listener::On}); }
    ~Listener() { Send::UnregisterMsg(type, {this, &Listener::On}); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    void On(const MsgArgs& a) {
        ++count;
        args.push_back(a);
    }
};

}  // namespace test
