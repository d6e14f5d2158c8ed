#pragma once
// One node of the layout search: a partial belt layout plus the last belt laid
// and the start point whose path that belt extends. The layout keeps 3 bits
// per cell (the belt's Orientation, 0 for none), ten cells to a 32-bit word,
// cell i = x + y * width.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board_types.h"

struct StageData;

namespace solver_layout {

inline constexpr std::int32_t CellsPerWord = 10;
inline constexpr std::int32_t BitsPerCell = 3;
// The search packs coordinates and the start point index into 4 bits each.
inline constexpr std::int32_t MaxSide = 16;
inline constexpr std::int32_t MaxStartPoints = 16;

constexpr std::int32_t WordCount(std::int32_t width, std::int32_t height) {
  return (width * height + CellsPerWord - 1) / CellsPerWord;
}

inline Orientation Get(const std::uint32_t* words, std::int32_t cell) {
  const std::uint32_t shift = BitsPerCell * static_cast<std::uint32_t>(cell % CellsPerWord);
  return static_cast<Orientation>((words[cell / CellsPerWord] >> shift) & 7u);
}

inline void Set(std::uint32_t* words, std::int32_t cell, Orientation orientation) {
  const std::uint32_t shift = BitsPerCell * static_cast<std::uint32_t>(cell % CellsPerWord);
  std::uint32_t& word = words[cell / CellsPerWord];
  word = (word & ~(7u << shift)) | ((static_cast<std::uint32_t>(orientation) & 7u) << shift);
}

// Tabulation hashing: a layout's hash is the XOR of one random key per belt
// (cell and orientation), so laying a belt updates it in O(1); the start point
// index adds its own key. Fixed seeds keep runs reproducible.
namespace detail {
constexpr std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
template <std::size_t N>
constexpr std::array<std::uint64_t, N> Keys(std::uint64_t seed) {
  std::array<std::uint64_t, N> keys{};
  for (auto& key : keys) key = SplitMix(seed);
  return keys;
}
inline constexpr auto beltKeys = Keys<MaxSide * MaxSide * 8>(0x51A7E0F1Dull);
inline constexpr auto ovenKeys = Keys<MaxStartPoints>(0x0BE7A11ull);
}  // namespace detail

inline std::uint64_t BeltKey(std::int32_t cell, Orientation orientation) {
  if (orientation == Orientation::None) return 0;
  constexpr std::int32_t tableCells = MaxSide * MaxSide;
  const std::uint64_t key = detail::beltKeys[(cell % tableCells) * 8 + (static_cast<std::int32_t>(orientation) & 7)];
  // Boards the search refuses can still be hashed (rotated keys past the table).
  return std::rotl(key, cell / tableCells);
}
inline std::uint64_t OvenKey(std::int32_t ovenIndex) { return detail::ovenKeys[ovenIndex & (MaxStartPoints - 1)]; }
// The hash of a whole layout of `cells` cells.
std::uint64_t LayoutHash(std::span<const std::uint32_t> words, std::int32_t cells);

}  // namespace solver_layout

class SolverState {
 public:
  // An empty layout plus one belt.
  SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
              const StageData& levelSimulation);
  // The previous state's layout plus one belt.
  SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
              const SolverState& previousState);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::span<const std::uint32_t> conveyorOrientationsRaw() const { return words_; }

  // None where there is no belt (and off the board).
  Orientation GetOrientation(std::int32_t x, std::int32_t y) const;
  void SetOrientation(std::int32_t x, std::int32_t y, Orientation orientation);
  void GetLastXYOrientation(std::int32_t& x, std::int32_t& y, Orientation& orientation) const;
  void GetLastXYOrientationAndOvenIndex(std::int32_t& ovenIndex, std::int32_t& x, std::int32_t& y,
                                        Orientation& orientation) const;

  // Equal layouts on the same start point's path; the last belt is not compared.
  bool Equals(const SolverState& other) const;
  friend bool operator==(const SolverState& a, const SolverState& b) { return a.Equals(b); }
  // A 64-bit hash of the layout and the start point index, consistent with Equals.
  std::uint64_t GetHashCode() const;
  // The layout, top row first, one symbol per cell ("-" or an arrow), each row
  // followed by two spaces.
  std::string ToString() const;

 private:
  SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
              std::vector<std::uint32_t> previousConveyorOrientationsRaw, std::int32_t width, std::int32_t height);

  bool OnBoard(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  std::vector<std::uint32_t> words_;
  std::int32_t width_;
  std::int32_t height_;
  std::int32_t ovenIndex_;
  std::int32_t lastX_;
  std::int32_t lastY_;
  Orientation lastOrientation_;
};
