#pragma once
// Enumerations the game's tables and progress share. All are stored as 32-bit integers.

enum class eStageMode : int { None = 0, Chaser = 1, Shepherd = 2, Race = 3, Electric = 4, GoldBonus = 5 };

enum class eMapTheme : int { None = 0, Theme1 = 1, Theme2 = 2, Theme3 = 3, Theme4 = 4, Theme5 = 5, Theme6 = 6, Theme7 = 7 };

// A buff a character may carry.
enum class eBuffType : int { None = 0, Freeze = 1, LimitTime = 2, Coin = 3, Reward = 4 };

// How a character is obtained; tells what its PRICE counts.
enum class ePriceType : int { None = 0, Free = 1, Gold = 2, Ads = 3 };

// Why a run ended short of its goal, for the result screen to say: a step into an empty or
// blocked cell, the floors falling away under the player, the clock running out, a
// thunder strike on a live floor, or a racer reaching the goal first.
enum class eRunEndCause : int { None = 0, WrongSide = 1, FloorsFell = 2, TimeUp = 3, Struck = 4, RacerFirst = 5 };
