/*
 * Builds a resource path from a fixed prefix and the given name, asks Resources for it and logs
 * the full path when nothing is found. Templates and sprites come back as pointers that are null
 * on failure, so callers have to check them. Table text goes through a callback instead, and music
 * is only tested for existence.
 */
#include "framework/LocalAssetMgr.h"

#include "engine/Format.h"
#include "engine/Log.h"

using engine::Log;
using engine::Resources;

LocalAssetMgr::LocalAssetMgr() : EditorFilePath((Resources::Root() / "Editor").string()) {}

void LocalAssetMgr::Load_RefData(std::string_view name, const std::function<void(const TextAsset*)>& callback) {
    const std::string path = std::string(basic_refdata) + std::string(name);
    std::optional<std::string> text = Resources::LoadText(path);
    if (!text) {
        Log::Error("Failed Load_RefData from " + path);
        // A missing table still reaches the callback, which can thus tell it from a table whose
        // text is empty.
        if (callback) callback(nullptr);
        return;
    }
    // The asset is a local variable, so the pointer is valid only during the callback; code that
    // needs the text later must copy it.
    TextAsset asset{std::string(name), std::move(*text)};
    if (callback) callback(&asset);
}

const engine::Template* LocalAssetMgr::Load_UI(std::string_view name) {
    // The name "Shop" gives "ui/Win_Shop".
    const std::string path = std::string(basic_ui) + "Win_" + std::string(name);
    const engine::Template* t = Resources::LoadTemplate(path);
    if (!t) Log::Error("Failed UIPrb_Local from " + path);
    return t;
}

const engine::Template* LocalAssetMgr::Load_UIPrefab(std::string_view name) {
    const std::string path = std::string(basic_ui) + "Prefab/" + std::string(name);
    const engine::Template* t = Resources::LoadTemplate(path);
    if (!t) Log::Error("Failed Load_UIPrefab from " + path);
    return t;
}

const engine::Template* LocalAssetMgr::Load_Prefab(std::string_view name) {
    // The name may contain folders: InstantiateMgr passes "<path>/<name>".
    const std::string path = "Prefab/" + std::string(name);
    const engine::Template* t = Resources::LoadTemplate(path);
    // The object loader shares the interface loader's message.
    if (!t) Log::Error("Failed Load_UIPrefab from " + path);
    return t;
}

const engine::Sprite* LocalAssetMgr::Load_UISprite(std::string_view pack, std::string_view name) {
    const std::string path = engine::Format("Atlas/{0}/{1}", pack, name);
    const engine::Sprite* s = Resources::LoadSprite(path);
    if (!s) Log::Error("Load_UISprite: sprite = " + path + ", failed!");
    return s;
}

bool LocalAssetMgr::Load_Music(std::string_view name) {
    const std::string path = std::string(basic_music) + std::string(name);
    const bool found = Resources::Exists(path);
    if (!found) Log::Error("Failed Load_Music from " + path);
    return found;
}
