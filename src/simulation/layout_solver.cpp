#include "simulation/layout_solver.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "board/board_errors.h"
#include "board/stage_data.h"
#include "board/utilities.h"
#include "simulation/layout_solver_board.h"
#include "simulation/layout_solver_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Grows in fixed chunks, so growth never copies and never holds twice the data.
template <typename T>
class ChunkedVector {
 public:
  std::size_t size() const { return size_; }
  std::size_t bytes() const { return chunks_.size() * chunkSize * sizeof(T); }
  T& operator[](std::size_t index) { return chunks_[index / chunkSize][index % chunkSize]; }
  void push_back(const T& value) {
    if (size_ % chunkSize == 0) chunks_.push_back(std::make_unique<T[]>(chunkSize));
    chunks_[size_ / chunkSize][size_ % chunkSize] = value;
    ++size_;
  }

 private:
  static constexpr std::size_t chunkSize = 1 << 16;

  std::size_t size_ = 0;
  std::vector<std::unique_ptr<T[]>> chunks_;
};

// A stored state is its parent and its own belt: the layout is the belts
// along the chain of parents, rebuilt when the state is expanded. The meta
// word packs the belt's x (bits 0 to 3), y (4 to 7), orientation (8 to 10),
// the start point index (12 to 15) and the start points its win check
// satisfied (16 to 31).
struct Node {
  static constexpr std::uint32_t noParent = 0xFFFFFFFFu;

  std::uint32_t parent;
  std::uint32_t meta;

  std::int32_t X() const { return static_cast<std::int32_t>(meta & 15); }
  std::int32_t Y() const { return static_cast<std::int32_t>((meta >> 4) & 15); }
  Orientation orientation() const { return static_cast<Orientation>((meta >> 8) & 7); }
  std::int32_t OvenIndex() const { return static_cast<std::int32_t>((meta >> 12) & 15); }
  std::uint32_t Satisfied() const { return meta >> 16; }

  static std::uint32_t Pack(std::int32_t x, std::int32_t y, Orientation orientation, std::int32_t ovenIndex,
                            std::uint32_t satisfied) {
    return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 4) |
           (static_cast<std::uint32_t>(orientation) << 8) | (static_cast<std::uint32_t>(ovenIndex) << 12) |
           (satisfied << 16);
  }
};

// Open addressing over store indexes. A slot holds the high half of the key
// hash (to reject most non-matches without rebuilding a layout) and index + 1.
class SeenSet {
 public:
  std::size_t bytes() const { return slots_.size() * sizeof(std::uint64_t); }
  // Bytes held while growing: old and new table together.
  std::size_t GrowthBytes() const { return bytes() * 3; }
  bool NeedsGrowth() const { return (count_ + 1) * 10 > slots_.size() * 7; }

  // Index of a stored state equal to the candidate, or -1 (and the slot to fill).
  template <typename Equal>
  std::int64_t Find(std::uint64_t key, Equal&& equal, std::size_t& freeSlot) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = key & 0xFFFFFFFF00000000ull;
    for (std::size_t slot = key & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) {
        freeSlot = slot;
        return -1;
      }
      const auto index = static_cast<std::int64_t>(entry & 0xFFFFFFFFull) - 1;
      if ((entry & 0xFFFFFFFF00000000ull) == tag && equal(static_cast<std::size_t>(index))) return index;
    }
  }
  void Fill(std::size_t slot, std::uint64_t key, std::size_t index) {
    slots_[slot] = (key & 0xFFFFFFFF00000000ull) | (static_cast<std::uint64_t>(index) + 1);
    ++count_;
  }
  template <typename KeyOf>
  void Grow(KeyOf&& keyOf) {
    std::vector<std::uint64_t> old(slots_.empty() ? initialSlots : slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t slot = keyOf(static_cast<std::size_t>((entry & 0xFFFFFFFFull) - 1)) & mask;
      while (slots_[slot] != 0) slot = (slot + 1) & mask;
      slots_[slot] = entry;
    }
  }

 private:
  static constexpr std::size_t initialSlots = 1 << 12;

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

bool CanEnter(const SolverBoard& board, const SolverBoard::Oven& oven) {
  return oven.orientation != Orientation::None && board.OnBoard(oven.entry.x, oven.entry.y);
}

class Search {
 public:
  Search(const SolverBoard& board, const SolverLimits& limits, Clock::time_point start)
      : board_(board),
        limits_(limits),
        start_(start),
        parentLayout_(static_cast<std::size_t>(solver_layout::WordCount(board.width(), board.height())), 0),
        childLayout_(parentLayout_.size(), 0),
        probeLayout_(parentLayout_.size(), 0) {
    const auto& ovens = board.ovens();
    // With one start point to begin paths from, every layout is a single path
    // from its entry cell, so no two states can be equal: nothing to look up,
    // and a state without children need not be kept.
    manyPaths_ = std::count_if(ovens.begin(), ovens.end(), [&](const auto& oven) { return CanEnter(board, oven); }) > 1;
  }

  SolverResult Run() {
    for (const SolverBoard::Oven& oven : board_.ovens()) {
      if (!CanEnter(board_, oven)) continue;
      // The first states all carry start point index 0 and skip the seen set.
      for (const Orientation orientation : Solver::orientationsToTry) {
        if (!Add(Node::noParent, 0, oven.entry.x, oven.entry.y, orientation)) return Finish();
      }
    }
    for (std::size_t next = 0; next < nodes_.size(); ++next) {
      if (!Expand(next)) return Finish();
    }
    return Finish();
  }

 private:
  enum class Stop : std::uint8_t { None, Won, StateBudget, TimeBudget };

  void Rebuild(std::size_t index, std::vector<std::uint32_t>& layout) {
    std::fill(layout.begin(), layout.end(), 0u);
    for (auto node = static_cast<std::uint32_t>(index); node != Node::noParent; node = nodes_[node].parent) {
      const Node& n = nodes_[node];
      solver_layout::Set(layout.data(), board_.Cell(n.X(), n.Y()), n.orientation());
    }
  }

  // The cell after the state's last belt, or -1 when no belt can go there.
  std::int32_t NextCell(const std::vector<std::uint32_t>& layout, std::int32_t x, std::int32_t y,
                        Orientation last) const {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    Utilities::GetOrientationOffsets(last, dx, dy);
    if (!board_.OnBoard(x + dx, y + dy)) return -1;
    const std::int32_t cell = board_.Cell(x + dx, y + dy);
    if (board_.Blocks(cell) || solver_layout::Get(layout.data(), cell) != Orientation::None) return -1;
    return cell;
  }

  // Children of a state: first new paths from start points that the state's
  // check left unsatisfied (once another one is satisfied), then one more belt
  // on the current path in every direction but back. False once the search stops.
  bool Expand(std::size_t index) {
    const Node node = nodes_[index];
    Rebuild(index, parentLayout_);
    parentIndex_ = static_cast<std::uint32_t>(index);
    parentHash_ = manyPaths_ ? hashes_[index] : 0;
    const auto& ovens = board_.ovens();
    if (manyPaths_ && node.Satisfied() != 0) {
      for (std::size_t i = 0; i < ovens.size(); ++i) {
        const SolverBoard::Oven& oven = ovens[i];
        if (((node.Satisfied() >> i) & 1u) || !CanEnter(board_, oven)) continue;
        if (solver_layout::Get(parentLayout_.data(), board_.Cell(oven.entry.x, oven.entry.y)) != Orientation::None) {
          continue;
        }
        if (!Add(parentIndex_, static_cast<std::int32_t>(i), oven.entry.x, oven.entry.y, oven.orientation)) {
          return false;
        }
      }
    }
    const std::int32_t next = NextCell(parentLayout_, node.X(), node.Y(), node.orientation());
    if (next < 0) return true;
    const Orientation back = Solver::GetOppositeOrientation(node.orientation());
    for (const Orientation orientation : Solver::orientationsToTry) {
      if (orientation == back) continue;
      if (!Add(parentIndex_, node.OvenIndex(), next % board_.width(), next / board_.width(), orientation)) {
        return false;
      }
    }
    return true;
  }

  // Makes the parent's layout plus one belt, drops it when an equal state was
  // made before, and checks it for a win at once: states are checked in the
  // order the queue would hand them out, so the first winner is the same one,
  // found without expanding the rest of its parent's layer. False once the
  // search stops.
  bool Add(std::uint32_t parent, std::int32_t ovenIndex, std::int32_t x, std::int32_t y, Orientation orientation) {
    if ((++attempts_ & 1023) == 0 && Clock::now() - start_ > std::chrono::duration<double>(limits_.maxSeconds)) {
      stop_ = Stop::TimeBudget;
      return false;
    }
    const bool root = parent == Node::noParent;
    if (root) {
      std::fill(childLayout_.begin(), childLayout_.end(), 0u);
    } else {
      childLayout_ = parentLayout_;
    }
    const std::int32_t cell = board_.Cell(x, y);
    solver_layout::Set(childLayout_.data(), cell, orientation);
    const std::uint64_t hash = (root ? 0 : parentHash_) ^ solver_layout::BeltKey(cell, orientation);
    const std::uint64_t key = hash ^ solver_layout::OvenKey(ovenIndex);
    std::size_t freeSlot = 0;
    if (manyPaths_ && !root) {
      if (seen_.NeedsGrowth()) {
        TrackPeak(seen_.GrowthBytes());
        seen_.Grow([this](std::size_t index) { return hashes_[index] ^ solver_layout::OvenKey(nodes_[index].OvenIndex()); });
      }
      const auto equal = [&](std::size_t index) {
        if (nodes_[index].OvenIndex() != ovenIndex) return false;
        Rebuild(index, probeLayout_);
        return probeLayout_ == childLayout_;
      };
      if (seen_.Find(key, equal, freeSlot) >= 0) return true;
    }
    if (statesExplored_ >= limits_.maxStates) {
      stop_ = Stop::StateBudget;
      return false;
    }
    ++statesExplored_;
    std::uint32_t satisfied = 0;
    const bool won = manyPaths_ ? board_.CheckWin(childLayout_.data(), satisfied) : board_.Wins(childLayout_.data());
    if (won) {
      stop_ = Stop::Won;
      winner_ = childLayout_;
      return false;
    }
    if (!manyPaths_ && NextCell(childLayout_, x, y, orientation) < 0) return true;
    if (manyPaths_) {
      if (!root) seen_.Fill(freeSlot, key, nodes_.size());
      hashes_.push_back(hash);
    }
    nodes_.push_back({parent, Node::Pack(x, y, orientation, ovenIndex, satisfied)});
    return true;
  }

  void TrackPeak(std::size_t extra = 0) {
    const std::size_t bytes = nodes_.bytes() + hashes_.bytes() + seen_.bytes() + extra;
    if (bytes > peakBytes_) peakBytes_ = bytes;
  }

  SolverResult Finish() {
    TrackPeak();
    SolverResult result;
    result.statesExplored = statesExplored_;
    result.peakBytes = peakBytes_;
    switch (stop_) {
      case Stop::Won:
        result.outcome = SolverOutcome::Solved;
        for (std::int32_t y = 0; y < board_.height(); ++y) {
          for (std::int32_t x = 0; x < board_.width(); ++x) {
            const Orientation orientation = solver_layout::Get(winner_.data(), board_.Cell(x, y));
            if (orientation != Orientation::None) result.belts.push_back({{x, y}, orientation});
          }
        }
        break;
      case Stop::StateBudget:
        result.outcome = SolverOutcome::BudgetExhausted;
        result.message = fmt::format("state budget of {} states used up", limits_.maxStates);
        break;
      case Stop::TimeBudget:
        result.outcome = SolverOutcome::BudgetExhausted;
        result.message = fmt::format("time budget of {} s used up", limits_.maxSeconds);
        break;
      case Stop::None:
        result.outcome = SolverOutcome::NoLayout;
        break;
    }
    return result;
  }

  const SolverBoard& board_;
  SolverLimits limits_;
  Clock::time_point start_;
  bool manyPaths_ = false;
  ChunkedVector<Node> nodes_;
  ChunkedVector<std::uint64_t> hashes_;  // the layout hash of each node, when states are looked up
  SeenSet seen_;
  std::vector<std::uint32_t> parentLayout_;
  std::vector<std::uint32_t> childLayout_;
  std::vector<std::uint32_t> probeLayout_;
  std::vector<std::uint32_t> winner_;
  std::uint32_t parentIndex_ = Node::noParent;
  std::uint64_t parentHash_ = 0;
  std::uint64_t statesExplored_ = 0;
  std::uint64_t attempts_ = 0;
  std::size_t peakBytes_ = 0;
  Stop stop_ = Stop::None;
};

}  // namespace

SolverResult Solver::Run(const StageData& stageData, const SolverLimits& limits) {
  const Clock::time_point start = Clock::now();
  std::string refusal;
  const std::optional<SolverBoard> board = SolverBoard::Build(stageData, refusal);
  SolverResult result;
  if (!board) {
    result.outcome = SolverOutcome::Refused;
    result.message = refusal;
  } else {
    // Store indexes are 32-bit.
    SolverLimits bounded = limits;
    bounded.maxStates = std::min<std::uint64_t>(bounded.maxStates, 0xFFFFFFF0u);
    result = Search(*board, bounded, start).Run();
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

Orientation Solver::GetOppositeOrientation(Orientation orientation) {
  switch (orientation) {
    case Orientation::Up: return Orientation::Down;
    case Orientation::Down: return Orientation::Up;
    case Orientation::Left: return Orientation::Right;
    case Orientation::Right: return Orientation::Left;
    default: throw NotImplementedError("Orientation not defined");
  }
}

const char* SolverOutcomeText(SolverOutcome outcome) {
  switch (outcome) {
    case SolverOutcome::Solved: return "solved";
    case SolverOutcome::NoLayout: return "no layout exists";
    case SolverOutcome::BudgetExhausted: return "no layout within budget";
    case SolverOutcome::Refused: return "refused";
  }
  return "unknown";
}
