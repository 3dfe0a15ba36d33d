#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// An object template: a JSON tree of nodes (see Instantiate.h), loaded once and shared.
struct Template {
    std::string path;  // resource path without extension, "Prefab/Floor/Floor"
    std::string name;  // last path segment, "Floor"
    nlohmann::json root;
};

// A sprite: one named vector drawing of an atlas pack ("Atlas/order/Sword-1").
struct Sprite {
    std::string path;
    std::string pack;
    std::string name;
    nlohmann::json drawing;
};

// The resource store: files under a root folder, addressed by path without extension.
// Text assets are "<path>.txt", templates "<path>.json", sprites "Atlas/<pack>/<name>" entries of
// "Atlas/<pack>.json". Tests may add in-memory resources that shadow the files.
class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    static std::optional<std::string> LoadText(std::string_view path);
    // nullptr when missing or not valid JSON (the parse error is logged with the file name).
    static const Template* LoadTemplate(std::string_view path);
    static const Sprite* LoadSprite(std::string_view path);
    static bool Exists(std::string_view path);

    static void AddText(std::string_view path, std::string text);
    static void AddTemplate(std::string_view path, nlohmann::json root);
    // A template from JSON text, read as its file would be: nullptr (and the error in the log) when
    // the text is not valid JSON. `path` names it in messages and in references.
    static const Template* AddTemplateText(std::string_view path, std::string_view text);
    static void AddAtlas(std::string_view pack, nlohmann::json sprites);
    // Forgets the cache and the in-memory resources; the root stays.
    static void Clear();

private:
    // `source` names the text in the message (the file, when it comes from one).
    static const Template* AddTemplateText(std::string_view path, std::string_view text, const std::string& source);
};

}  // namespace engine
