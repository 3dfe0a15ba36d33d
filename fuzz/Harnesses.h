#pragma once
// The bodies of the fuzz harnesses: each takes any bytes and runs them through one reader of
// outside input the way the game runs it. The libFuzzer programs in fuzz/ call them, and the suite
// replays every input that once broke one (tests/fixtures/fuzz/<harness>/) through the same code.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Numbers.h"
#include "app/ScenePath.h"
#include "data/DataValidation.h"
#include "data/RefDataMgr.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "game/GameComponents.h"

namespace fuzz {

// The tables in the order the registry loads them.
inline const std::vector<std::string>& TableNames() {
    static const std::vector<std::string> names = {"shop",  "floor",      "melt",  "units",     "order",
                                                   "build", "floorlevel", "miner", "floorinfo", "horse"};
    return names;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tables: the first byte picks one of the ten tables, the rest is its text; the other nine are the
// shipped ones. The tables are loaded and checked as at start-up.
inline void Tables(const uint8_t* data, std::size_t size) {
    static const std::vector<std::string> shipped = [] {
        std::vector<std::string> texts;
        for (const std::string& name : TableNames())
            texts.push_back(ReadFile(std::filesystem::path(FORGEWORKS_SOURCE_ASSETS) / "refdata" / (name + ".txt")));
        return texts;
    }();
    if (size == 0) return;
    const std::size_t chosen = data[0] % TableNames().size();
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    for (std::size_t i = 0; i < TableNames().size(); ++i)
        engine::Resources::AddText("refdata/" + TableNames()[i],
                                   i == chosen ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                               : shipped[i]);
    RefDataMgr::Instance().InitBasic();
    DataValidation::Check();
}

// Templates: the bytes are the JSON text of an object template, built into the scene with every
// component type the game knows; references load the shipped templates.
inline void Template(const uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterGameComponents();
        return true;
    }();
    (void)registered;
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const engine::Template* t = engine::Resources::AddTemplateText("Fuzz/Input", text)) engine::Instantiate(*t);
}

// Headless commands: the bytes are a script. Each line is read as the driver reads it, split into
// words, and every word is read as each kind of argument: a number, a count, a key, a press phase
// and a scene path (in a small scene with the kinds of names the game's paths hold).
inline void Commands(const uint8_t* data, std::size_t size) {
    static const bool scene = [] {
        engine::Log::SetEcho(false);
        engine::Scene& s = engine::Scene::Current();
        engine::GameObject* window = s.CreateObject("Win_BattleWindow");
        engine::GameObject* root = s.CreateObject("Root", window->transform());
        engine::GameObject* weapons = s.CreateObject("Weapon", s.CreateObject("OrderBG", root->transform())->transform());
        for (int i = 0; i < 3; ++i)
            s.CreateObject("0", s.CreateObject("imgSword", weapons->transform())->transform());
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* tunnel = s.CreateObject("Tunnel");
            s.CreateObject("imgProgressBG (1)", tunnel->transform())->SetActive(i == 0);
        }
        return true;
    }();
    (void)scene;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, error;
    while (ReadCommandLine(in, line, 4096) != LineRead::End) {
        auto words = SplitCommandWords(line, error);
        if (!words) continue;
        for (const std::string& word : *words) {
            (void)ParseInt(word);
            (void)ParseDouble(word);
            (void)engine::KeyFromName(word);
            (void)ParsePressPhase(word, error);
            (void)FindScenePath(word, error);
            (void)engine::QuoteForMessage(word);
        }
    }
    engine::Log::Clear();
}

}  // namespace fuzz
