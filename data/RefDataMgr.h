#pragma once
#include "framework/BaseRefDataMgr.h"

// Loads every table of the game once, at start-up, into the row classes' caches.
class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
public:
    // Loads the ten tables synchronously, in a fixed order (shop, floor, melt, units, order, build,
    // floorlevel, miner, floorinfo, horse). Called before any manager is initialised.
    void InitBasic();

private:
    friend class Singleton<RefDataMgr>;
    RefDataMgr() = default;
};
