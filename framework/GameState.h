#pragma once
#include "engine/Enum.h"

enum class GameState { None = 0, Loading = 1, Main = 2, Battle = 3, GameOver = 4 };
FW_ENUM_NAMES(GameState, {GameState::None, "None"}, {GameState::Loading, "Loading"}, {GameState::Main, "Main"},
              {GameState::Battle, "Battle"}, {GameState::GameOver, "GameOver"});
// The number of GameState values; a state switch closes the window groups 0 to this − 1.
constexpr int kGameStateCount = 5;

enum class BattleState { Wait = 0, Game = 1, Pause = 2, WaitRevive = 3, GameOver = 4 };
FW_ENUM_NAMES(BattleState, {BattleState::Wait, "Wait"}, {BattleState::Game, "Game"}, {BattleState::Pause, "Pause"},
              {BattleState::WaitRevive, "WaitRevive"}, {BattleState::GameOver, "GameOver"});
