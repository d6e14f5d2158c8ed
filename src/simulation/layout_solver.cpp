#include "simulation/layout_solver.h"

#include <chrono>
#include <cstring>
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

// Every state made is kept: the queue is the front part of the store that
// has not been expanded yet, and the seen set confirms a hash hit against the
// stored layout. States live in fixed-size chunks, so a parent's layout stays
// put while its children are appended and growth never copies.
//
// A record is the layout's words, then the packed last belt (x, y, its
// orientation, the start point index), the satisfied start points of its win
// check, and the layout's hash in two words.
class StateStore {
 public:
  explicit StateStore(std::int32_t layoutWords)
      : layoutWords_(layoutWords), stride_(static_cast<std::size_t>(layoutWords) + 4) {}

  std::size_t size() const { return size_; }
  std::size_t bytes() const { return chunks_.size() * chunkStates * stride_ * sizeof(std::uint32_t); }

  std::uint32_t* operator[](std::size_t index) {
    return chunks_[index / chunkStates].get() + (index % chunkStates) * stride_;
  }
  std::uint32_t* Append() {
    if (size_ % chunkStates == 0) chunks_.push_back(std::make_unique<std::uint32_t[]>(chunkStates * stride_));
    return (*this)[size_++];
  }

  std::uint32_t& Meta(std::uint32_t* record) const { return record[layoutWords_]; }
  std::uint32_t& Satisfied(std::uint32_t* record) const { return record[layoutWords_ + 1]; }
  std::uint64_t Hash(const std::uint32_t* record) const {
    return record[layoutWords_ + 2] | (static_cast<std::uint64_t>(record[layoutWords_ + 3]) << 32);
  }
  void SetHash(std::uint32_t* record, std::uint64_t hash) const {
    record[layoutWords_ + 2] = static_cast<std::uint32_t>(hash);
    record[layoutWords_ + 3] = static_cast<std::uint32_t>(hash >> 32);
  }

  static std::uint32_t PackMeta(std::int32_t x, std::int32_t y, Orientation orientation, std::int32_t ovenIndex) {
    return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 4) |
           (static_cast<std::uint32_t>(orientation) << 8) | (static_cast<std::uint32_t>(ovenIndex) << 12);
  }
  static std::int32_t MetaX(std::uint32_t meta) { return static_cast<std::int32_t>(meta & 15); }
  static std::int32_t MetaY(std::uint32_t meta) { return static_cast<std::int32_t>((meta >> 4) & 15); }
  static Orientation MetaOrientation(std::uint32_t meta) { return static_cast<Orientation>((meta >> 8) & 7); }
  static std::int32_t MetaOvenIndex(std::uint32_t meta) { return static_cast<std::int32_t>((meta >> 12) & 15); }

 private:
  static constexpr std::size_t chunkStates = 1 << 14;

  std::int32_t layoutWords_;
  std::size_t stride_;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<std::uint32_t[]>> chunks_;
};

// Open addressing over store indexes. A slot holds the high half of the key
// hash (to reject most non-matches without touching the store) and index + 1.
class SeenSet {
 public:
  SeenSet() : slots_(initialSlots, 0) {}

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
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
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

class Search {
 public:
  Search(const SolverBoard& board, const SolverLimits& limits, Clock::time_point start)
      : board_(board),
        limits_(limits),
        start_(start),
        layoutWords_(solver_layout::WordCount(board.width(), board.height())),
        store_(layoutWords_),
        scratch_(static_cast<std::size_t>(layoutWords_), 0) {}

  SolverResult Run() {
    const std::vector<std::uint32_t> empty(static_cast<std::size_t>(layoutWords_), 0);
    for (const SolverBoard::Oven& oven : board_.ovens()) {
      if (oven.orientation == Orientation::None || !board_.OnBoard(oven.entry.x, oven.entry.y)) continue;
      // The first states all carry start point index 0 and skip the seen set.
      for (const Orientation orientation : Solver::orientationsToTry) {
        if (!Add(empty.data(), 0, 0, oven.entry.x, oven.entry.y, orientation, false)) return Finish();
      }
    }
    for (std::size_t next = 0; next < store_.size(); ++next) {
      if (!Expand(next)) return Finish();
    }
    return Finish();
  }

 private:
  enum class Stop : std::uint8_t { None, Won, StateBudget, TimeBudget };

  // Children of a state: first new paths from start points that the state's
  // check left unsatisfied (once another one is satisfied), then one more belt
  // on the current path in every direction but back. False once the search stops.
  bool Expand(std::size_t index) {
    std::uint32_t* record = store_[index];
    const std::uint32_t meta = store_.Meta(record);
    const std::uint32_t satisfied = store_.Satisfied(record);
    const std::uint64_t hash = store_.Hash(record);
    const auto& ovens = board_.ovens();
    if (ovens.size() >= 2 && satisfied != 0) {
      for (std::size_t i = 0; i < ovens.size(); ++i) {
        const SolverBoard::Oven& oven = ovens[i];
        if ((satisfied >> i) & 1u) continue;
        if (oven.orientation == Orientation::None || !board_.OnBoard(oven.entry.x, oven.entry.y)) continue;
        if (solver_layout::Get(record, board_.Cell(oven.entry.x, oven.entry.y)) != Orientation::None) continue;
        if (!Add(record, hash, static_cast<std::int32_t>(i), oven.entry.x, oven.entry.y, oven.orientation, true)) {
          return false;
        }
      }
    }
    const Orientation last = StateStore::MetaOrientation(meta);
    std::int32_t x = StateStore::MetaX(meta);
    std::int32_t y = StateStore::MetaY(meta);
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    Utilities::GetOrientationOffsets(last, dx, dy);
    x += dx;
    y += dy;
    if (!board_.OnBoard(x, y)) return true;
    const std::int32_t cell = board_.Cell(x, y);
    if (board_.Blocks(cell) || solver_layout::Get(record, cell) != Orientation::None) return true;
    const Orientation back = Solver::GetOppositeOrientation(last);
    const std::int32_t ovenIndex = StateStore::MetaOvenIndex(meta);
    for (const Orientation orientation : Solver::orientationsToTry) {
      if (orientation == back) continue;
      if (!Add(record, hash, ovenIndex, x, y, orientation, true)) return false;
    }
    return true;
  }

  // Makes the state `parent` plus one belt, drops it when an equal state was
  // made before, and checks it for a win at once: states are checked in the
  // order the queue would hand them out, so the first winner is the same one,
  // found without expanding the rest of its parent's layer. False once the
  // search stops.
  bool Add(const std::uint32_t* parent, std::uint64_t parentHash, std::int32_t ovenIndex, std::int32_t x,
           std::int32_t y, Orientation orientation, bool deduplicate) {
    if ((++attempts_ & 1023) == 0 && Clock::now() - start_ > std::chrono::duration<double>(limits_.maxSeconds)) {
      stop_ = Stop::TimeBudget;
      return false;
    }
    const std::int32_t cell = board_.Cell(x, y);
    std::memcpy(scratch_.data(), parent, scratch_.size() * sizeof(std::uint32_t));
    solver_layout::Set(scratch_.data(), cell, orientation);
    const std::uint64_t hash = parentHash ^ solver_layout::BeltKey(cell, orientation);
    std::size_t freeSlot = 0;
    const std::uint64_t key = hash ^ solver_layout::OvenKey(ovenIndex);
    if (deduplicate) {
      if (seen_.NeedsGrowth()) {
        TrackPeak(seen_.GrowthBytes());
        seen_.Grow([this](std::size_t index) {
          std::uint32_t* record = store_[index];
          return store_.Hash(record) ^ solver_layout::OvenKey(StateStore::MetaOvenIndex(store_.Meta(record)));
        });
      }
      const auto equal = [&](std::size_t index) {
        std::uint32_t* record = store_[index];
        return StateStore::MetaOvenIndex(store_.Meta(record)) == ovenIndex &&
               std::memcmp(record, scratch_.data(), scratch_.size() * sizeof(std::uint32_t)) == 0;
      };
      if (seen_.Find(key, equal, freeSlot) >= 0) return true;
    }
    if (statesExplored_ >= limits_.maxStates) {
      stop_ = Stop::StateBudget;
      return false;
    }
    const std::size_t index = store_.size();
    std::uint32_t* record = store_.Append();
    std::memcpy(record, scratch_.data(), scratch_.size() * sizeof(std::uint32_t));
    store_.Meta(record) = StateStore::PackMeta(x, y, orientation, ovenIndex);
    store_.SetHash(record, hash);
    if (deduplicate) seen_.Fill(freeSlot, key, index);
    ++statesExplored_;
    std::uint32_t satisfied = 0;
    const bool won = board_.CheckWin(record, satisfied);
    store_.Satisfied(record) = satisfied;
    if (won) {
      stop_ = Stop::Won;
      winner_ = index;
      return false;
    }
    return true;
  }

  void TrackPeak(std::size_t extra = 0) {
    const std::size_t bytes = store_.bytes() + seen_.bytes() + extra;
    if (bytes > peakBytes_) peakBytes_ = bytes;
  }

  SolverResult Finish() {
    TrackPeak();
    SolverResult result;
    result.statesExplored = statesExplored_;
    result.peakBytes = peakBytes_;
    switch (stop_) {
      case Stop::Won: {
        result.outcome = SolverOutcome::Solved;
        const std::uint32_t* record = store_[winner_];
        for (std::int32_t y = 0; y < board_.height(); ++y) {
          for (std::int32_t x = 0; x < board_.width(); ++x) {
            const Orientation orientation = solver_layout::Get(record, board_.Cell(x, y));
            if (orientation != Orientation::None) result.belts.push_back({{x, y}, orientation});
          }
        }
        break;
      }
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
  std::int32_t layoutWords_;
  StateStore store_;
  SeenSet seen_;
  std::vector<std::uint32_t> scratch_;
  std::uint64_t statesExplored_ = 0;
  std::uint64_t attempts_ = 0;
  std::size_t peakBytes_ = 0;
  std::size_t winner_ = 0;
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
    result = Search(*board, limits, start).Run();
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
