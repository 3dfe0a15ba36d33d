#pragma once

namespace engine {

// Process settings the game asks for; the window layer applies them.
struct Platform {
    static inline bool screenNeverSleeps = false;
    static inline int vSyncCount = 1;
};

}  // namespace engine
