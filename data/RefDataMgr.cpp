/*
 * Fills the row classes' static caches one after another through the same generic loader.
 */
#include "data/RefDataMgr.h"

#include "data/RefBuild.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "data/RefFloorLevel.h"
#include "data/RefHorse.h"
#include "data/RefMelt.h"
#include "data/RefMiner.h"
#include "data/RefOrder.h"
#include "data/RefShop.h"
#include "data/RefUnits.h"

// A new table needs its own LoadGeneric line here; without it nothing in this class fills that
// cache, and its GetRef finds no row.
void RefDataMgr::InitBasic() {
    LoadGeneric(RefShop::cacheMap);
    LoadGeneric(RefFloor::cacheMap);
    LoadGeneric(RefMelt::cacheMap);
    LoadGeneric(RefUnits::cacheMap);
    LoadGeneric(RefOrder::cacheMap);
    LoadGeneric(RefBuild::cacheMap);
    LoadGeneric(RefFloorLevel::cacheMap);
    LoadGeneric(RefMiner::cacheMap);
    LoadGeneric(RefFloorInfo::cacheMap);
    LoadGeneric(RefHorse::cacheMap);
}
