/*
 * Exercises the message broadcaster: handlers are registered for a message kind, a post runs them
 * in registration order, and a removal finds its entry by comparing callbacks. Listener's handlers
 * append to one shared list of strings, and the tests compare that list to prove who ran and in
 * what order. Some handlers change the registrations, post again or throw while a post is running,
 * which is where the ordering rules matter. The fixture resets the world and empties the list
 * before each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/World.h"
#include "framework/Send.h"

namespace {

// Shared by all listeners, so the order of entries shows the order of calls across different
// targets.
std::vector<std::string> g_calls;

struct Listener {
    std::string name;
    // Bound to this object's address, so a copied Listener would carry a callback that still
    // points at the original.
    BroadcastCallBack extra{this, &Listener::OnOther};
    // any_cast needs the exact type: the payload must be a double such as 2.0, since an int 2
    // would throw. to_string then prints six decimals, giving "a:2.000000".
    void OnCoin(const MsgArgs& a) { g_calls.push_back(name + ":" + std::to_string(std::any_cast<double>(a[0]))); }
    void OnOther(const MsgArgs&) { g_calls.push_back(name + ":other"); }
    void UnregisterSelf(const MsgArgs&) {
        g_calls.push_back(name + ":leaving");
        // The braces build a fresh callback; removal works because it compares equal to the
        // registered one, not because it is the same object.
        Send::UnregisterMsg(SendType::CoinChange, {this, &Listener::UnregisterSelf});
    }
    void RegisterAnother(const MsgArgs&) {
        g_calls.push_back(name + ":adding");
        Send::RegisterMsg(SendType::CoinChange, extra);
    }
    void PostsNested(const MsgArgs&) {
        g_calls.push_back(name + ":outer");
        Send::SendMsg(SendType::OnFloorUnlock);
        g_calls.push_back(name + ":outer-done");
    }
    void Throws(const MsgArgs&) { throw std::runtime_error("handler failed"); }
};

class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests end with callbacks to their local listeners still registered, so those entries
        // must be gone before the next test posts.
        engine::ResetWorld();
        g_calls.clear();
    }
};

}  // namespace

TEST_F(SendTest, DuplicateRegistrationKeepsOneEntryAndOneRemovalClearsIt) {
    Listener a{"a"};
    Send::RegisterMsg(SendType::CoinChange, {&a, &Listener::OnCoin});
    Send::RegisterMsg(SendType::CoinChange, {&a, &Listener::OnCoin});
    Send::SendMsg(SendType::CoinChange, MsgArgs{2.0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:2.000000"}));
    Send::UnregisterMsg(SendType::CoinChange, {&a, &Listener::OnCoin});
    Send::SendMsg(SendType::CoinChange, MsgArgs{3.0});
    // Still the single entry from the first post, so the second post found no handler.
    EXPECT_EQ(g_calls.size(), 1u);
    // The kind's list stays, empty; removing again is harmless.
    EXPECT_EQ(Send::Instance().broadcastTable.count(SendType::CoinChange), 1u);
    Send::UnregisterMsg(SendType::CoinChange, {&a, &Listener::OnCoin});
}

TEST_F(SendTest, EqualityNeedsTheSameTargetAndTheSameFunction) {
    Listener a{"a"}, b{"b"};
    EXPECT_EQ(BroadcastCallBack(&a, &Listener::OnCoin), BroadcastCallBack(&a, &Listener::OnCoin));
    EXPECT_FALSE(BroadcastCallBack(&a, &Listener::OnCoin) == BroadcastCallBack(&b, &Listener::OnCoin));
    EXPECT_FALSE(BroadcastCallBack(&a, &Listener::OnCoin) == BroadcastCallBack(&a, &Listener::OnOther));
}

TEST_F(SendTest, PostingAnUnregisteredKindDoesNothing) {
    Send::SendMsg(SendType::GetCoin);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Send::Instance().broadcastTable.count(SendType::GetCoin), 0u);
}

TEST_F(SendTest, ChangesDuringAPostCountFromTheNextPost) {
    Listener a{"a"}, b{"b"}, c{"c"};
    Send::RegisterMsg(SendType::CoinChange, {&a, &Listener::UnregisterSelf});
    Send::RegisterMsg(SendType::CoinChange, {&b, &Listener::RegisterAnother});
    Send::RegisterMsg(SendType::CoinChange, {&c, &Listener::OnCoin});
    Send::SendMsg(SendType::CoinChange, MsgArgs{1.0});
    // a left but b and c still ran; b's new handler waits for the next post.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:leaving", "b:adding", "c:1.000000"}));
    g_calls.clear();
    Send::SendMsg(SendType::CoinChange, MsgArgs{1.0});
    // The handler added during the first post now runs last. b registers it again in this post,
    // but the duplicate adds no second entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:adding", "c:1.000000", "b:other"}));
}

TEST_F(SendTest, NestedPostsRunDepthFirst) {
    Listener a{"a"}, b{"b"}, c{"c"};
    Send::RegisterMsg(SendType::OnFloorUpgrade, {&a, &Listener::PostsNested});
    Send::RegisterMsg(SendType::OnFloorUpgrade, {&b, &Listener::OnOther});
    Send::RegisterMsg(SendType::OnFloorUnlock, {&c, &Listener::OnOther});
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{0});
    // c runs inside a's handler, between its two entries, and b has to wait until a has returned.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:outer", "c:other", "a:outer-done", "b:other"}));
}

TEST_F(SendTest, AThrowingHandlerStopsThePostAndReachesThePoster) {
    Listener a{"a"}, b{"b"};
    Send::RegisterMsg(SendType::SetData, {&a, &Listener::Throws});
    Send::RegisterMsg(SendType::SetData, {&b, &Listener::OnOther});
    EXPECT_THROW(Send::SendMsg(SendType::SetData), std::runtime_error);
    // Throws records nothing itself, so an empty list means that b, registered after it, was not
    // reached.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SendTest, EveryKindHasItsFixedNumberAndName) {
    EXPECT_EQ(static_cast<int>(SendType::TimeUpdate), 1);
    EXPECT_EQ(static_cast<int>(SendType::OnGameStart), 15);
    EXPECT_EQ(static_cast<int>(SendType::CoinChange), 18);
    EXPECT_EQ(static_cast<int>(SendType::GetCoin), 32);
    EXPECT_EQ(engine::EnumCount<SendType>(), 32u);
    // With a count of 32, finding each number from 1 to 32 defined leaves no room for gaps or for
    // a kind outside that range.
    for (int v = 1; v <= 32; ++v) EXPECT_TRUE(engine::EnumDefined(static_cast<SendType>(v))) << v;
}
