#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/Resources.h"
#include "framework/Singleton.h"

// A text resource with its name (the last segment of its path, "shop" for "refdata/shop").
struct TextAsset {
    std::string name;
    std::string text;
};

// The one place that knows where the shipped resources live: tables, window templates, object
// templates, sprites and sounds, each under a fixed path prefix, with a fixed message when one is
// missing. Paths are relative to the resource root and carry no file extension.
class LocalAssetMgr : public Singleton<LocalAssetMgr> {
public:
    static constexpr std::string_view basic_ui = "ui/";
    static constexpr std::string_view basic_refdata = "refdata/";
    static constexpr std::string_view basic_music = "Sound/";

    // The platform's read-only data folder followed by "/Editor"; not used by the game.
    std::string EditorFilePath;

    // Calls `callback` at once with the table text of "refdata/" + name, or with nullptr (after
    // logging "Failed Load_RefData from <path>") when there is none.
    void Load_RefData(std::string_view name, const std::function<void(const TextAsset*)>& callback);
    // The window template "ui/Win_" + name.
    const engine::Template* Load_UI(std::string_view name);
    // An interface part "ui/Prefab/" + name (close areas, masks).
    const engine::Template* Load_UIPrefab(std::string_view name);
    // An object template "Prefab/" + name (the object pools).
    const engine::Template* Load_Prefab(std::string_view name);
    // The sprite "Atlas/<pack>/<name>".
    const engine::Sprite* Load_UISprite(std::string_view pack, std::string_view name);
    // Whether the sound "Sound/" + name exists. Nothing plays sounds yet, so there is no clip type.
    bool Load_Music(std::string_view name);

private:
    friend class Singleton<LocalAssetMgr>;
    LocalAssetMgr();
};
