// The preference store: its blob (golden bytes and damage), merge rules,
// limits, and its hand-off to the save container.
#include "save/player_prefs_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "save/preference_blob.h"
#include "tests/save/save_fixture.h"

namespace KWB {
namespace {

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Joins the parts in order. Braced byte lists convert to Bytes, so a blob below can be written out
// field by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Eight bytes, lowest first, as the blob stores times: Ticks(10) is 0x0A and seven zeros.
Bytes Ticks(std::uint64_t t) {
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(t >> (8 * i)));
  return out;
}

using Prefs = PlayerPrefsWrapper;

class PrefsTest : public SaveTest {};

TEST_F(PrefsTest, AnEmptyStoreIsNineZeroBytes) {
  // One format byte, then a two-byte count of 0 for each of the four sections: times, texts,
  // integers and floats.
  EXPECT_EQ(Prefs::GetBinary(), Bytes(9, 0));
  Prefs::SetBinary(Bytes(9, 0));
  EXPECT_TRUE(Prefs::AllRecordTimes().empty());
  EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
}

// A text, an integer and a float set at fixed times.
Bytes GoldenBlob(std::int64_t t1, std::int64_t t2, std::int64_t t3) {
  // The time table comes first and lists each key with its ticks, in the order they were first
  // set. The three value sections follow, each a two-byte count and its entries. -3 is 0xFFFFFFFD,
  // low byte first, and 1.5 is the decimal 15 with scale 1, whose scale is byte 14 of 16.
  return Cat({{0},
              {3, 0},
              {4}, Ascii("Name"), Ticks(t1),
              {3}, Ascii("Vol"), Ticks(t2),
              {5}, Ascii("Speed"), Ticks(t3),
              {1, 0}, {4}, Ascii("Name"), {3}, Ascii("Ann"),
              {1, 0}, {3}, Ascii("Vol"), {0xFD, 0xFF, 0xFF, 0xFF},
              {1, 0}, {5}, Ascii("Speed"), {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
}

TEST_F(PrefsTest, GoldenBlobWithATextAnIntegerAndAFloat) {
  const std::int64_t t1 = clock->ticks;
  Prefs::SetString("Name", "Ann");
  clock->ticks += 10;
  Prefs::SetInt("Vol", -3);
  clock->ticks += 10;
  Prefs::SetFloat("Speed", 1.5f);
  const Bytes golden = GoldenBlob(t1, t1 + 10, t1 + 20);
  EXPECT_EQ(Prefs::GetBinary(), golden);

  // Read back: every value, and each key's time from the blob, not now.
  Prefs::DeleteAll();
  // Puts the clock past all stored times, so an import that stamped keys with the current time
  // would fail both the lookup and the byte comparison below.
  clock->ticks += 1000;
  Prefs::SetBinary(golden);
  EXPECT_EQ(Prefs::GetString("Name"), "Ann");
  EXPECT_EQ(Prefs::GetInt("Vol"), -3);
  EXPECT_EQ(Prefs::GetFloat("Speed"), 1.5f);
  EXPECT_EQ(*Prefs::AllRecordTimes().Find("Vol"), t1 + 10);
  EXPECT_EQ(Prefs::GetBinary(), golden);
}

TEST_F(PrefsTest, ReplacingAValueKeepsItsPlaceAndAKeyMayHoldSeveralKinds) {
  Prefs::SetInt("b", 1);
  Prefs::SetInt("a", 2);
  Prefs::SetInt("b", 3);
  Prefs::SetString("b", "text");
  PreferenceBlob blob = ReadPreferenceBlob(Prefs::GetBinary());
  // Setting "b" again changed its entry in place, so "b" still comes before "a" and there is no
  // third entry.
  ASSERT_EQ(blob.ints.size(), 2u);
  EXPECT_EQ(blob.ints[0], (std::pair<std::string, std::int32_t>{"b", 3}));
  EXPECT_EQ(blob.ints[1].first, "a");
  // Times are kept per key and not per kind: "b" holds an integer and a text but has one time.
  EXPECT_EQ(blob.times.size(), 2u);
  EXPECT_EQ(Prefs::GetString("b"), "text");
}

TEST_F(PrefsTest, AKeyWithoutAStoredTimeTakesTheImportTime) {
  PreferenceBlob blob;
  // Only the integer section names this key; the blob's time table stays empty.
  blob.ints = {{"untimed", 4}};
  clock->ticks = 12345;
  Prefs::SetBinary(WritePreferenceBlob(blob));
  EXPECT_EQ(*Prefs::AllRecordTimes().Find("untimed"), 12345);
}

TEST_F(PrefsTest, FloatsThatCantBeStoredAreRefusedAndMinusZeroIsZero) {
  engine::LogCapture log;
  // 1e30f is finite but above 2^96, about 7.9e28, so the decimal form can't hold it.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    Prefs::SetFloat("f", bad);
  }
  EXPECT_EQ(log.Count(engine::LogType::Error), 3u);
  EXPECT_EQ(Prefs::GetFloat("f", 2.0f), 2.0f);
  // A refused set must not leave a time behind for a key that has no value.
  EXPECT_TRUE(Prefs::AllRecordTimes().empty());

  Prefs::SetFloat("f", -0.0f);
  EXPECT_FALSE(std::signbit(Prefs::GetFloat("f")));
  PreferenceBlob blob = ReadPreferenceBlob(Prefs::GetBinary());
  ASSERT_EQ(blob.floats.size(), 1u);
  // The sign is gone from the stored form too, not just from the value read back.
  EXPECT_EQ(blob.floats[0].stored, DecimalBits{});
}

TEST_F(PrefsTest, TheStoreRefusesMoreKeysThanItsSectionsCount) {
  // Fills the integer table and the time table together, since each new key takes an entry in
  // both. The keys are "0k", "1k" and so on, which the replacing calls below rely on.
  for (std::size_t i = 0; i < Prefs::MaxKeys; ++i) {
    std::string key = std::to_string(i);
    key.push_back('k');
    Prefs::SetInt(key, 1);
  }
  engine::LogCapture log;
  Prefs::SetInt("one too many", 1);
  // The text table is still empty here, so it is the full time table that refuses this key.
  Prefs::SetString("another", "x");  // a new key for the time table too
  EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
  Prefs::SetInt("0k", 5);  // replacing is fine
  Prefs::SetString("1k", "x");  // a known key in another table is fine
  EXPECT_EQ(Prefs::GetInt("0k"), 5);
  EXPECT_EQ(Prefs::GetString("1k"), "x");
  Bytes bytes = Prefs::GetBinary();
  // Bytes 1 and 2 are the count of the time table. At 0xFFFF it is the largest a two-byte count
  // can hold; one more key would wrap it to 0.
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0xFF);
  PreferenceBlob back = ReadPreferenceBlob(bytes);
  EXPECT_FALSE(back.error.has_value());
  EXPECT_EQ(back.ints.size(), Prefs::MaxKeys);
}

// What survives a damaged blob: the entries merged before the damage.
struct Survivors {
  std::size_t strings, ints, floats;
  friend bool operator==(const Survivors&, const Survivors&) = default;
};

Survivors Count() {
  return {Prefs::AllStrings().size(), Prefs::AllInts().size(), Prefs::AllFloats().size()};
}

TEST_F(PrefsTest, ATruncatedBlobKeepsWhatCameBeforeTheCut) {
  const Bytes golden = GoldenBlob(1, 2, 3);
  // Format byte, time count, then three timed keys, each a length byte, the name and eight bytes
  // of ticks: 1 + 2 + 13 + 12 + 14 = 42. The integer section then starts at 53 and the float
  // section at 63, and the whole blob is 87 bytes.
  const std::size_t textsAt = 1 + 2 + (1 + 4 + 8) + (1 + 3 + 8) + (1 + 5 + 8);  // the text count
  const std::size_t intsAt = textsAt + 2 + 5 + 4;
  const std::size_t floatsAt = intsAt + 2 + 4 + 4;
  struct Case {
    std::size_t length;
    Survivors survivors;
  };
  // Cuts fall both between sections and inside entries. textsAt + 8 ends right after the length of
  // "Ann", so that text is lost; intsAt + 7 leaves one byte of the four-byte integer. An entry
  // counts only once it was read whole.
  for (const Case& c : {Case{0, {0, 0, 0}}, Case{1, {0, 0, 0}}, Case{5, {0, 0, 0}}, Case{textsAt, {0, 0, 0}},
                        Case{textsAt + 8, {0, 0, 0}}, Case{intsAt, {1, 0, 0}}, Case{intsAt + 7, {1, 0, 0}},
                        Case{floatsAt, {1, 1, 0}}, Case{golden.size() - 1, {1, 1, 0}},
                        Case{golden.size(), {1, 1, 1}}}) {
    Prefs::DeleteAll();
    engine::LogCapture log;
    Prefs::SetBinary(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(c.length)));
    EXPECT_EQ(Count(), c.survivors) << "cut at " << c.length;
    // Checks both ways: an error for each shortened blob, and none for the full one.
    EXPECT_EQ(log.Contains(engine::LogType::Error, "Preference blob is damaged"), c.length < golden.size()) << c.length;
  }
  // Every cut is read safely and never brings in more than the whole blob.
  for (std::size_t length = 0; length < golden.size(); ++length) {
    Prefs::DeleteAll();
    engine::LogCapture quiet;
    Prefs::SetBinary(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(length)));
    // The float is the last entry in the blob, so every cut, even of a single byte, must lose it.
    EXPECT_LT(Count().floats, 1u);
  }
}

TEST_F(PrefsTest, BadTextAndBadDecimalsStopTheImportThere) {
  struct Case {
    const char* name;
    Bytes blob;
    Survivors survivors;
    const char* logged;
  };
  // Format byte 0 and an empty time table, so each case starts directly at the text section.
  const Bytes noTimes{0, 0, 0};
  // Where a sound entry comes before the bad one, it must survive: "a" in the first case, "f" in
  // the scale 29 case. The stray flag case sets byte 12, the lowest byte of the fourth word. In
  // the last case a length of 127 has only two bytes behind it.
  const Case cases[] = {
      {"continuation byte leading a text",
       Cat({noTimes, {2, 0}, {1}, Ascii("a"), {1}, Ascii("x"), {1}, Ascii("b"), {1, 0x80}}), {1, 0, 0},
       "Malformed unicode format."},
      {"overlong UTF-8 in a key", Cat({noTimes, {1, 0}, {1, 0xC0, 0x81}, {0}}), {0, 0, 0}, "Invalid UTF-8"},
      {"decimal with scale 29",
       Cat({noTimes, {0, 0}, {0, 0}, {2, 0}, {1}, Ascii("f"), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
            {1}, Ascii("g"), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 0}}),
       {0, 0, 1}, "Invalid decimal."},
      {"decimal with stray flag bits",
       Cat({noTimes, {0, 0}, {0, 0}, {1, 0}, {1}, Ascii("f"), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}),
       {0, 0, 0}, "Invalid decimal."},
      {"text count larger than the bytes left", Cat({noTimes, {1, 0}, {0x7F}, Ascii("ab")}), {0, 0, 0},
       "larger than the bytes left"},
  };
  for (const Case& c : cases) {
    Prefs::DeleteAll();
    engine::LogCapture log;
    Prefs::SetBinary(c.blob);
    EXPECT_EQ(Count(), c.survivors) << c.name;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logged)) << c.name;
  }
}

struct MergeCase {
  const char* name;
  MergeType rule;
  bool fromNetwork;
  std::int32_t imported;
  // No value means the blob carries no time for the key.
  std::optional<std::int64_t> importedTime;
  std::int32_t expected;
  std::int64_t expectedTime;
};

TEST_F(PrefsTest, MergeRules) {
  // The stored value is always 5, set at 500, and the import runs at 900. The expected time thus
  // tells the outcomes apart: 500 if the old value was kept, the blob's own time if the new one
  // was taken, 900 if it was taken without a time.
  constexpr std::int64_t kCurrentTime = 500;
  constexpr std::int64_t kNow = 900;
  // A missing time does not count as the current time when ages are compared: under TakeNewest the
  // untimed import loses to 500, though it arrives at 900. A rule value outside the enum keeps the
  // stored entry.
  const MergeCase cases[] = {
      {"override", MergeType::Override, false, 1, 100, 1, 100},
      {"override without a time", MergeType::Override, false, 1, std::nullopt, 1, kNow},
      {"ignored from the network", MergeType::IgnoreWhenImportingFromNetworkElseOverride, true, 1, 100, 5, kCurrentTime},
      {"not from the network", MergeType::IgnoreWhenImportingFromNetworkElseOverride, false, 1, 100, 1, 100},
      {"smallest replaces", MergeType::TakeSmallest, false, 1, 100, 1, 100},
      {"smallest keeps", MergeType::TakeSmallest, false, 9, 100, 5, kCurrentTime},
      {"largest replaces", MergeType::TakeLargest, false, 9, 100, 9, 100},
      {"largest keeps", MergeType::TakeLargest, false, 1, 100, 5, kCurrentTime},
      {"newest replaces", MergeType::TakeNewest, false, 1, 600, 1, 600},
      {"newest keeps", MergeType::TakeNewest, false, 1, 400, 5, kCurrentTime},
      {"newest without a time keeps", MergeType::TakeNewest, false, 1, std::nullopt, 5, kCurrentTime},
      {"oldest replaces", MergeType::TakeOldest, false, 1, 400, 1, 400},
      {"oldest keeps", MergeType::TakeOldest, false, 1, 600, 5, kCurrentTime},
      {"unknown rule keeps", static_cast<MergeType>(9), false, 1, 100, 5, kCurrentTime},
  };
  for (const MergeCase& c : cases) {
    // DeleteAll would not do here, since it leaves the merge rules in place and one case could
    // affect the next.
    Prefs::ResetForTests();
    clock->ticks = kCurrentTime;
    Prefs::SetInt("k", 5);
    Prefs::SetMergeType("k", c.rule);
    PreferenceBlob blob;
    if (c.importedTime) blob.times = {{"k", static_cast<std::uint64_t>(*c.importedTime)}};
    blob.ints = {{"k", c.imported}};
    clock->ticks = kNow;
    Prefs::SetBinary(WritePreferenceBlob(blob), c.fromNetwork);
    EXPECT_EQ(Prefs::GetInt("k"), c.expected) << c.name;
    EXPECT_EQ(*Prefs::AllRecordTimes().Find("k"), c.expectedTime) << c.name;
  }
  // Texts have no order: smallest and largest replace them.
  Prefs::ResetForTests();
  // "b" sorts after "a", so if texts were compared, TakeLargest would keep it. The import must
  // still win.
  Prefs::SetString("t", "b");
  Prefs::SetMergeType("t", MergeType::TakeLargest);
  PreferenceBlob texts;
  texts.strings = {{"t", "a"}};
  Prefs::SetBinary(WritePreferenceBlob(texts));
  EXPECT_EQ(Prefs::GetString("t"), "a");
  // DeleteAll keeps the rules.
  Prefs::DeleteAll();
  Prefs::SetFloat("f", 2.0f);
  // This rule is set before the second DeleteAll and not again. If it were lost, the imported 3.0
  // would replace 2.0.
  Prefs::SetMergeType("f", MergeType::TakeSmallest);
  Prefs::DeleteAll();
  Prefs::SetFloat("f", 2.0f);
  PreferenceBlob floats;
  floats.floats = {{"f", 3.0f, {}}};
  Prefs::SetBinary(WritePreferenceBlob(floats));
  EXPECT_EQ(Prefs::GetFloat("f"), 2.0f);
}

TEST_F(PrefsTest, SavesIntoTheContainerOnlyWithASlotAndCountsReloads) {
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  Prefs::SetInt("k", 1);
  engine::LogCapture log;
  Prefs::Save();  // slot still INVALID: said once
  // A second attempt without a slot stays silent, hence the single error expected below.
  Prefs::Save();
  EXPECT_FALSE(ReadSaveFile().has_value());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no save slot"));

  Prefs::saveSlot = BaseGameOperations::PLAYER_PREFS_SLOT_REF;
  Prefs::Save();
  const Bytes blob = Prefs::GetBinary();
  // Container format byte, the blob's length in four bytes, the blob, then a zero length for the
  // progress text that was not set. The blob is 25 bytes here, so its length fits in the first of
  // the four.
  Bytes expected = Cat({{0}, {static_cast<std::uint8_t>(blob.size()), 0, 0, 0}, blob, {0, 0, 0, 0}});
  EXPECT_EQ(*ReadSaveFile(), expected);
  EXPECT_TRUE(Prefs::StoredBlobIsCurrent());

  // DeleteAll, LoadBinary and SetBinary each raise the generation by one, which gives the 3
  // expected below.
  const std::uint64_t g0 = Prefs::generation();
  Prefs::DeleteAll();
  // The file still holds "k" while the store is now empty, so the two no longer match until
  // LoadBinary brings the key back.
  EXPECT_FALSE(Prefs::StoredBlobIsCurrent());
  Prefs::LoadBinary();
  EXPECT_EQ(Prefs::GetInt("k"), 1);
  Prefs::SetBinary(Bytes(9, 0));
  EXPECT_EQ(Prefs::generation(), g0 + 3);
  Prefs::SetInt("k", 2);
  EXPECT_EQ(Prefs::generation(), g0 + 3);  // a set is not a reload
}

TEST_F(PrefsTest, DeleteAllThenLoadWithoutABlobLeavesDefaults) {
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  Prefs::saveSlot = BaseGameOperations::PLAYER_PREFS_SLOT_REF;
  Prefs::SetInt("SETTINGS_KEY_UISIZE", 3);
  // Save was not called, so the 3 exists only in memory and the load below has nothing to restore.
  // Reading must then give the caller's default of 2.
  Prefs::DeleteAll();
  Prefs::LoadBinary();
  EXPECT_EQ(Prefs::GetInt("SETTINGS_KEY_UISIZE", 2), 2);
}

}  // namespace
}  // namespace KWB
