/*
 * Stores the packed belt layout behind a search node, and the hash and equality by which equal
 * nodes can be recognised. Both public constructors hand a word vector to the private one, which
 * keeps it and lays the new belt through SetOrientation. Reads and writes by coordinates check the
 * board bounds first, then index the words with x + y * width_. Equality and hash rest on the
 * words and the start point index, so two routes to the same layout give equal states.
 */
#include "simulation/layout_solver_state.h"

#include <utility>

#include "board/stage_data.h"

namespace solver_layout {

std::uint64_t LayoutHash(std::span<const std::uint32_t> words, std::int32_t cells) {
  std::uint64_t hash = 0;
  // A cell without a belt has key 0 and leaves the hash unchanged, so an empty layout hashes to 0.
  for (std::int32_t cell = 0; cell < cells; ++cell) hash ^= BeltKey(cell, Get(words.data(), cell));
  return hash;
}

}  // namespace solver_layout

// The word count is rounded up, so a 5 × 5 board's 25 cells take 3 words. They start zeroed, which
// reads as no belt in each cell.
SolverState::SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
                         const StageData& levelSimulation)
    : SolverState(ovenIndex, x, y, orientation,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(solver_layout::WordCount(
                      levelSimulation.boardWidth, levelSimulation.boardHeight))),
                  levelSimulation.boardWidth, levelSimulation.boardHeight) {}

// The words are copied, so the previous state can be extended again in another direction.
SolverState::SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
                         const SolverState& previousState)
    : SolverState(ovenIndex, x, y, orientation, previousState.words_, previousState.width_, previousState.height_) {}

SolverState::SolverState(std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation,
                         std::vector<std::uint32_t> previousConveyorOrientationsRaw, std::int32_t width,
                         std::int32_t height)
    : words_(std::move(previousConveyorOrientationsRaw)),
      width_(width),
      height_(height),
      ovenIndex_(ovenIndex),
      lastX_(x),
      lastY_(y),
      lastOrientation_(orientation) {
  // Needs words_ and the dimensions in place. A position off the board leaves the layout as it
  // was, yet is still remembered as the last belt.
  SetOrientation(x, y, orientation);
}

Orientation SolverState::GetOrientation(std::int32_t x, std::int32_t y) const {
  return OnBoard(x, y) ? solver_layout::Get(words_.data(), x + y * width_) : Orientation::None;
}

void SolverState::SetOrientation(std::int32_t x, std::int32_t y, Orientation orientation) {
  if (OnBoard(x, y)) solver_layout::Set(words_.data(), x + y * width_, orientation);
}

void SolverState::GetLastXYOrientation(std::int32_t& x, std::int32_t& y, Orientation& orientation) const {
  x = lastX_;
  y = lastY_;
  orientation = lastOrientation_;
}

void SolverState::GetLastXYOrientationAndOvenIndex(std::int32_t& ovenIndex, std::int32_t& x, std::int32_t& y,
                                                   Orientation& orientation) const {
  ovenIndex = ovenIndex_;
  GetLastXYOrientation(x, y, orientation);
}

// Dimensions are not compared: 2 × 5 and 5 × 2 boards both pack into one word, so compare states
// of the same stage.
bool SolverState::Equals(const SolverState& other) const {
  return ovenIndex_ == other.ovenIndex_ && words_ == other.words_;
}

std::uint64_t SolverState::GetHashCode() const {
  return solver_layout::LayoutHash(words_, width_ * height_) ^ solver_layout::OvenKey(ovenIndex_);
}

std::string SolverState::ToString() const {
  std::string text;
  // y grows upwards, so the top row is height_ - 1. A 2 × 2 board with one Right belt at (0, 0)
  // gives "--  →-  ".
  for (std::int32_t y = height_ - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < width_; ++x) {
      switch (GetOrientation(x, y)) {
        case Orientation::Up: text += "\u2191"; break;
        case Orientation::Down: text += "\u2193"; break;
        case Orientation::Left: text += "\u2190"; break;
        case Orientation::Right: text += "\u2192"; break;
        default: text += "-"; break;
      }
    }
    text += "  ";
  }
  return text;
}
