/*
 * Gives every achievement a fixed number, with compile-time range checks and a name lookup built
 * on the same enum. The values run from 0 without gaps, so a value can serve directly as an array
 * index. _COUNT closes the enum and sets AchievementTypeCount, which both bounds the range check
 * and sizes the name array. AchievementTypeName goes through that check before it indexes.
 */
#pragma once
// KWB::AchievementType, the game's 78 achievements. The platform facade and
// the progress record take it; the achievement rules decide when each is
// earned. A stored record can still hold any number, so receivers keep their
// range checks: IsAchievementType says whether a number names one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace KWB {

// A new achievement goes directly before _COUNT with the next free number, and its name goes at
// the same position in AchievementTypeNames. The array takes its size from _COUNT, so a forgotten
// name still compiles and leaves an empty last entry, while a surplus name is a compile error.
// Changing an existing number would make any record holding it name another achievement.
enum class AchievementType : std::int32_t {
  // Zero is a real achievement, so a value-initialised AchievementType means this one and not
  // "none".
  MyVeryFirstDonut = 0,
  Sprinkles = 1,
  FrostingPhysics = 2,
  AndaCherryonTop = 3,
  ThinkingItThrough = 4,
  ZigZag = 5,
  DoughingGreat = 6,
  WallofStations = 7,
  ManyTrainsofThought = 8,
  AGoodMapleBar = 9,
  FillingItUp = 10,
  DonutTurducken = 11,
  FiguringitOut = 12,
  EverythingsHearty = 13,
  SpiralingOut = 14,
  DunmoorFrozen = 15,
  ComingTogether = 16,
  WhatNoFrosting = 17,
  ALongRoadtoCherries = 18,
  SoManyToppings = 19,
  DealingwithDistractions = 20,
  HotDayColdDonut = 21,
  SoManySplitters = 22,
  SoManyDeliveryCounters = 23,
  NonLinearThinking = 24,
  DonutYouLoveDonuts = 25,
  PushPushyLittlePusher = 26,
  AroundandBackAgain = 27,
  FocusingontheRightThing = 28,
  OrganizedChaos = 29,
  RoundandRoundandRound = 30,
  Circuitous = 31,
  RigidThinking = 32,
  TheDonutisaLie = 33,
  ATrustedFriendinDonuts = 34,
  BlueandOrange = 35,
  MakingaMentalLeap = 36,
  IsThataJackOLantern = 37,
  CrossingtheStreams = 38,
  ThisisHalloween = 39,
  FromtheCorrectAngle = 40,
  TheDonutPrestige = 41,
  AboutTime = 42,
  Chatterbox = 43,
  RepetitiveThoughts = 44,
  TheStart = 45,
  StarryNight = 46,
  CheeryCherries = 47,
  ChaosandResolution = 48,
  ForeverGrateful = 49,
  TheOfficeFavorite = 50,
  ThatsaLotofDonuts = 51,
  WowDonutsEverywhere = 52,
  JustSoManyDonuts = 53,
  OhMyGodDoWeHaveToEatAllThese = 54,
  HiDevs = 55,
  HiKWB = 56,
  HiLocalization = 57,
  HiPlaytesters = 58,
  HiSpecialThanks = 59,
  HiKitties = 60,
  WhatLovelyFolks = 61,
  ALittleHelp = 62,
  MaybeLater = 63,
  InfiniteLoopLikeaDonut = 64,
  SymmetryisBeautiful = 65,
  Lonely = 66,
  Hypnosis = 67,
  Zoooom = 68,
  Patient = 69,
  Impatient = 70,
  CareforaHint = 71,
  Noncommittal = 72,
  FirstTry = 73,
  ThatsMyJam = 74,
  DanceParty = 75,
  WaitThatsNotHowYouDoIt = 76,
  // The highest number that IsAchievementType accepts.
  Clockwork = 77,
  // No achievement (a credits point that unlocks nothing).
  _COUNT = 78,
};

// Follows _COUNT by itself, so the range check and the array size need no separate edit when the
// enum grows.
constexpr std::int32_t AchievementTypeCount = static_cast<std::int32_t>(AchievementType::_COUNT);

// Takes a plain number so that a stored value can be tested before it is cast. 0 and 77 pass; -1
// and 78 fail, so _COUNT itself does not count as an achievement.
constexpr bool IsAchievementType(std::int32_t number) { return number >= 0 && number < AchievementTypeCount; }
// The enum has a fixed underlying type and can hold any 32-bit number, so even a typed value needs
// this test: 200 cast to AchievementType gives false.
constexpr bool IsAchievementType(AchievementType type) { return IsAchievementType(static_cast<std::int32_t>(type)); }

// The names as written above, indexed by value (for logs and tools).
inline constexpr std::array<std::string_view, AchievementTypeCount> AchievementTypeNames{
    "MyVeryFirstDonut", "Sprinkles", "FrostingPhysics", "AndaCherryonTop", "ThinkingItThrough", "ZigZag",
    "DoughingGreat", "WallofStations", "ManyTrainsofThought", "AGoodMapleBar", "FillingItUp", "DonutTurducken",
    "FiguringitOut", "EverythingsHearty", "SpiralingOut", "DunmoorFrozen", "ComingTogether", "WhatNoFrosting",
    "ALongRoadtoCherries", "SoManyToppings", "DealingwithDistractions", "HotDayColdDonut", "SoManySplitters",
    "SoManyDeliveryCounters", "NonLinearThinking", "DonutYouLoveDonuts", "PushPushyLittlePusher",
    "AroundandBackAgain", "FocusingontheRightThing", "OrganizedChaos", "RoundandRoundandRound", "Circuitous",
    "RigidThinking", "TheDonutisaLie", "ATrustedFriendinDonuts", "BlueandOrange", "MakingaMentalLeap",
    "IsThataJackOLantern", "CrossingtheStreams", "ThisisHalloween", "FromtheCorrectAngle", "TheDonutPrestige",
    "AboutTime", "Chatterbox", "RepetitiveThoughts", "TheStart", "StarryNight", "CheeryCherries",
    "ChaosandResolution", "ForeverGrateful", "TheOfficeFavorite", "ThatsaLotofDonuts", "WowDonutsEverywhere",
    "JustSoManyDonuts", "OhMyGodDoWeHaveToEatAllThese", "HiDevs", "HiKWB", "HiLocalization", "HiPlaytesters",
    "HiSpecialThanks", "HiKitties", "WhatLovelyFolks", "ALittleHelp", "MaybeLater", "InfiniteLoopLikeaDonut",
    "SymmetryisBeautiful", "Lonely", "Hypnosis", "Zoooom", "Patient", "Impatient", "CareforaHint", "Noncommittal",
    "FirstTry", "ThatsMyJam", "DanceParty", "WaitThatsNotHowYouDoIt", "Clockwork"};

// Empty for a number that names no achievement.
constexpr std::string_view AchievementTypeName(AchievementType type) {
  // The check must come before the index, as operator[] does not test its range and a negative
  // value would turn into a huge std::size_t. Value 2 gives "FrostingPhysics". The views point at
  // string literals and stay valid for the whole run.
  return IsAchievementType(type) ? AchievementTypeNames[static_cast<std::size_t>(type)] : std::string_view{};
}

}  // namespace KWB
