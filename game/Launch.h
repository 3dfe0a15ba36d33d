#pragma once
#include <string>

#include "framework/Singleton.h"

// The entry point of the game logic: configures the process when created, loads the tables and
// initialises every manager in a fixed order when started, and drives the per-frame managers.
class Launch : public SingletonMonoBehavior<Launch> {
public:
    void Awake() override;
    void Start() override { InitClient(); }
    void Update() override;

    void InitClient();
    void InitLogic();

    // Start-up stops when the tables break the rules the game relies on.
    bool startFailed() const { return !startError_.empty(); }
    const std::string& startError() const { return startError_; }

private:
    std::string startError_;
};
