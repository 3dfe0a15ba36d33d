#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/store/PreferenceStore.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

// A fresh folder for one test, removed with everything in it.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name)
        : path(fs::temp_directory_path() / ("forgeworks-journal-" + std::to_string(getpid()) + "-" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path)) names.insert(e.path().filename().string());
        return names;
    }
};

// The browser copies its save folder out between frames, at any frame: with the rollback journal
// the copy is the database alone and reads back as the last committed frame.
TEST(StoreJournalTest, BetweenFramesARollbackJournalFolderIsTheDatabaseAloneAndACopyReadsBack) {
    Folder folder("copied"), copy("copy");
    auto store = PreferenceStore::OpenFile(folder.path, nullptr, PreferenceStore::Journal::Rollback);
    ASSERT_TRUE(store);
    store->SetInt("Floor_Sword", 1);
    store->SetString("Coin", "1234.5");
    store->Commit();
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"prefs.sqlite3"}));

    fs::copy_file(folder.path / "prefs.sqlite3", copy.path / "prefs.sqlite3");
    store->SetInt("Floor_Sword", 2);
    store->Commit();
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"prefs.sqlite3"}));

    auto copied = PreferenceStore::OpenFile(copy.path, nullptr, PreferenceStore::Journal::Rollback);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetInt("Floor_Sword"), 1);
    EXPECT_EQ(copied->GetString("Coin"), "1234.5");
    store.reset();
    auto reopened = PreferenceStore::OpenFile(folder.path, nullptr, PreferenceStore::Journal::Rollback);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetInt("Floor_Sword"), 2);
}

TEST(StoreJournalTest, TheCommitListenerHearsEveryCommitThatSavedSomethingAndNoOther) {
    Folder folder("listened");
    auto store = PreferenceStore::OpenFile(folder.path, nullptr, PreferenceStore::Journal::Rollback);
    ASSERT_TRUE(store);
    int heard = 0;
    store->SetCommitListener([&] { ++heard; });
    store->Commit();  // a frame without writes
    EXPECT_EQ(heard, 0);
    store->SetInt("Level", 3);
    store->SetInt("Gold", 7);
    store->Commit();
    EXPECT_EQ(heard, 1);
    store->SetInt("Level", 3);  // the value it holds: no write
    store->Commit();
    EXPECT_EQ(heard, 1);
    store->DeleteAll();
    store->Commit();
    EXPECT_EQ(heard, 2);
}

}  // namespace
