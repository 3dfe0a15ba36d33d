/*
 * Start creates two named objects under the manager's own transform.
 */
#include "framework/SoundMgr.h"

void SoundMgr::Start() {
    auto& scene = engine::Scene::Current();
    scene.CreateObject("musicBg", transform());
    scene.CreateObject("soundGo", transform());
}
