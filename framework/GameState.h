#pragma once
#include "engine/Enum.h"

enum class GameState { None = 0, Loading = 1, Main = 2, Battle = 3, GameOver = 4 };
FW_ENUM_NAMES(GameState, {GameState::None, "None"}, {GameState::Loading, "Loading"}, {GameState::Main, "Main"},
              {GameState::Battle, "Battle"}, {GameState::GameOver, "GameOver"});

enum class BattleState { Wait = 0, Game = 1, Pause = 2, WaitRevive = 3, GameOver = 4 };
FW_ENUM_NAMES(BattleState, {BattleState::Wait, "Wait"}, {BattleState::Game, "Game"}, {BattleState::Pause, "Pause"},
              {BattleState::WaitRevive, "WaitRevive"}, {BattleState::GameOver, "GameOver"});
