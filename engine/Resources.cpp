/*
 * Finds texts, templates and sprites by path, looking in an in-memory store first and then in
 * files below the root. Templates, atlases and sprites read from disk stay in the store, as does
 * the fact that a template was absent or broken; texts from files are read anew on each call.
 * Content given to the Add functions goes into the same store and so takes the place of a file at
 * that path. Returned Template and Sprite pointers belong to the store and end when their entry is
 * replaced or cleared.
 */
#include "engine/Resources.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {

struct Store {
    std::filesystem::path root = ".";
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, nlohmann::json, std::less<>> atlases;  // pack -> sprite table
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, bool, std::less<>> missing;  // templates known to be absent or broken
};
Store& S() {
    static Store s;
    return s;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file gives an empty string, not nullopt: only a failed open counts as absent.
    ss << in.rdbuf();
    return ss.str();
}

// Resource paths are relative and stay inside the root.
bool SafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    // Walks the segments between slashes. Only a whole ".." segment is refused: "a/../b" fails,
    // "a..b" passes.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string LastSegment(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Failures are not remembered: the next request reads the file again, and logs again if it is
// malformed.
const nlohmann::json* LoadAtlas(std::string_view pack) {
    Store& s = S();
    auto it = s.atlases.find(pack);
    if (it != s.atlases.end()) return &it->second;
    std::string rel = "Atlas/" + std::string(pack);
    if (!SafePath(rel)) return nullptr;
    auto text = ReadFile(s.root / (rel + ".json"));
    if (!text) return nullptr;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("Atlas " + rel + ".json is not a valid JSON object");
        return nullptr;
    }
    // The table may sit under "sprites" or be the whole object; either way only the table of names
    // is stored.
    if (j.contains("sprites") && j["sprites"].is_object()) j = j["sprites"];
    return &s.atlases.emplace(std::string(pack), std::move(j)).first->second;
}

}  // namespace

// Drops what may have come from the old root, added templates and atlases included; texts stay,
// since that map holds only those given to AddText.
void Resources::SetRoot(std::filesystem::path root) {
    Store& s = S();
    s.root = std::move(root);
    s.templates.clear();
    s.atlases.clear();
    s.sprites.clear();
    s.missing.clear();
}

const std::filesystem::path& Resources::Root() { return S().root; }

std::optional<std::string> Resources::LoadText(std::string_view path) {
    Store& s = S();
    auto it = s.texts.find(path);
    if (it != s.texts.end()) return it->second;
    if (!SafePath(path)) return std::nullopt;
    return ReadFile(s.root / (std::string(path) + ".txt"));
}

const Template* Resources::LoadTemplate(std::string_view path) {
    Store& s = S();
    auto it = s.templates.find(path);
    if (it != s.templates.end()) return it->second.get();
    // An absent file is looked for once: one created later stays unseen until SetRoot, Clear or a
    // successful Add call for the path.
    if (s.missing.count(path) || !SafePath(path)) return nullptr;
    std::filesystem::path file = s.root / (std::string(path) + ".json");
    auto text = ReadFile(file);
    if (!text) {
        s.missing.emplace(std::string(path), true);
        return nullptr;
    }
    return AddTemplateText(path, *text, file.string());
}

const Template* Resources::AddTemplateText(std::string_view path, std::string_view text) {
    return AddTemplateText(path, text, std::string(path));
}

const Template* Resources::AddTemplateText(std::string_view path, std::string_view text, const std::string& source) {
    Store& s = S();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number beyond a double ("1e400") is refused as out of range.
        Log::Error("Template " + source + " is not valid JSON: " + e.what());
        s.missing.emplace(std::string(path), true);
        return nullptr;
    }
    s.missing.erase(std::string(path));
    auto t = std::make_unique<Template>(Template{std::string(path), LastSegment(path), std::move(j)});
    // Taken before the move empties t; the map then owns the Template, and an earlier one at this
    // path is destroyed.
    const Template* raw = t.get();
    s.templates[std::string(path)] = std::move(t);
    return raw;
}

const Sprite* Resources::LoadSprite(std::string_view path) {
    Store& s = S();
    auto it = s.sprites.find(path);
    if (it != s.sprites.end()) return it->second.get();
    // "Atlas/<pack>/<name>"
    constexpr std::string_view prefix = "Atlas/";
    if (path.substr(0, prefix.size()) != prefix) return nullptr;
    std::string_view rest = path.substr(prefix.size());
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return nullptr;
    // "Atlas/ui/coin" gives pack "ui" and name "coin"; the split is at the first slash, so
    // "Atlas/ui/a/b" has the name "a/b".
    std::string_view pack = rest.substr(0, slash), name = rest.substr(slash + 1);
    const nlohmann::json* atlas = LoadAtlas(pack);
    if (!atlas || !atlas->contains(std::string(name))) return nullptr;
    auto sprite = std::make_unique<Sprite>(
        Sprite{std::string(path), std::string(pack), std::string(name), (*atlas)[std::string(name)]});
    const Sprite* raw = sprite.get();
    s.sprites.emplace(std::string(path), std::move(sprite));
    return raw;
}

// Asks by loading, so a check can fill the caches, record a template as missing or log a parse
// error.
bool Resources::Exists(std::string_view path) {
    return LoadText(path).has_value() || LoadTemplate(path) != nullptr || LoadSprite(path) != nullptr;
}

void Resources::AddText(std::string_view path, std::string text) { S().texts[std::string(path)] = std::move(text); }

void Resources::AddTemplate(std::string_view path, nlohmann::json root) {
    Store& s = S();
    s.missing.erase(std::string(path));
    s.templates[std::string(path)] =
        std::make_unique<Template>(Template{std::string(path), LastSegment(path), std::move(root)});
}

void Resources::AddAtlas(std::string_view pack, nlohmann::json sprites) {
    Store& s = S();
    s.atlases[std::string(pack)] = std::move(sprites);
    // Cached sprites of this pack were built from the old table; dropping them makes LoadSprite
    // use the new one, and ends pointers already handed out.
    for (auto it = s.sprites.begin(); it != s.sprites.end();)
        it = it->second->pack == pack ? s.sprites.erase(it) : std::next(it);
}

// Unlike SetRoot, this also forgets added texts, but keeps the root.
void Resources::Clear() {
    Store& s = S();
    s.texts.clear();
    s.templates.clear();
    s.atlases.clear();
    s.sprites.clear();
    s.missing.clear();
}

}  // namespace engine
