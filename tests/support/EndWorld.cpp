#include <gtest/gtest.h>

#include "engine/World.h"

// Every test program ends its last world as the game does before it exits, so routines still
// waiting, tweens, objects and singletons are released and a leak check finds nothing.
namespace {
class EndWorldAfterTheTests : public ::testing::Environment {
public:
    void TearDown() override { engine::EndWorld(); }
};
[[maybe_unused]] ::testing::Environment* const kEndWorld =
    ::testing::AddGlobalTestEnvironment(new EndWorldAfterTheTests);
}  // namespace
