/*
 * Plans belts that carry donuts from every oven to exits, one oven after another. What a flow may
 * carry is a set of topping masks, and a search over cells and such sets finds the path that needs
 * the fewest new belts. Belts laid for one flow stay for the next, which may run along them. A
 * flow that reaches a teleporter or splitter goes on recursively from each place it leads to.
 * Cells, used exits and finished continuations are shared by all flows, so the oven order can
 * change the plan, and one failed flow ends it.
 */
#include "tools/stage_planner.h"

#include <deque>
#include <functional>
#include <map>
#include <unordered_map>

#include "board/conveyor_belt.h"
#include "board/stage_data.h"

namespace {

// Marks a cell without exit or turntable. Zero can't serve, since it is a valid index into the
// stage's lists.
constexpr std::int32_t kNone = -1;

// The neighbouring cell in a direction; y grows upward. Without a direction the cell itself comes
// back.
GridCell Step(GridCell c, Orientation o) {
  switch (o) {
    case Orientation::Up: return {c.x, c.y + 1};
    case Orientation::Down: return {c.x, c.y - 1};
    case Orientation::Left: return {c.x - 1, c.y};
    case Orientation::Right: return {c.x + 1, c.y};
    default: return c;
  }
}

// The mask of a donut finished up to this type, with all the toppings below it: Sprinkles gives 7,
// which is 1 + 2 + 4.
std::uint8_t Chain(StationType type) {
  switch (type) {
    case StationType::Plain: return 1;
    case StationType::Frosting: return 3;
    case StationType::Sprinkles: return 7;
    case StationType::WhippedCream: return 15;
    case StationType::Cherries: return 31;
    default: return 255;
  }
}

// What a station makes of a donut. A topping sticks only if the one before it is there:
// WhippedCream turns 7 into 15 but leaves 3 as it is. This relies on the enum's values being the
// bits that MostRecent tests.
std::uint8_t Apply(std::uint8_t mask, StationType type) {
  const auto bit = static_cast<std::uint8_t>(type);
  if (mask & bit) return mask;
  switch (type) {
    case StationType::Frosting: return mask | bit;
    case StationType::Sprinkles: return (mask & 2) ? mask | bit : mask;
    case StationType::WhippedCream: return (mask & 4) ? mask | bit : mask;
    case StationType::Cherries: return (mask & 8) ? mask | bit : mask;
    default: return mask;
  }
}

// The highest topping present, which is what a pusher goes by: mask 7 counts as Sprinkles, not as
// Frosting.
StationType MostRecent(std::uint8_t mask) {
  if (mask & 16) return StationType::Cherries;
  if (mask & 8) return StationType::WhippedCream;
  if (mask & 4) return StationType::Sprinkles;
  if (mask & 2) return StationType::Frosting;
  return StationType::Plain;
}

// A set of masks (each 0..31) as bits of a word.
using MaskSet = std::uint32_t;

// Calls f for each mask in the set, in rising order. A set holding masks 1 and 3 is the word 2 + 8
// = 10.
template <typename F>
void ForEachMask(MaskSet set, F f) {
  for (std::uint8_t m = 0; m < 32; ++m) {
    if (set & (1u << m)) f(m);
  }
}

// An exit, as an index into the stage's endPoints, and the masks that arrive there.
struct Reach {
  std::int32_t exit;
  MaskSet masks;
};

// Holds the state of a single plan. Run adds to the cells and the result, so each plan needs a
// fresh Planner. The stage and the wanted masks are kept by reference and must outlive it.
class Planner {
 public:
  Planner(const StageData& stage, const std::set<std::uint8_t>& wanted) : stage_(stage), wanted_(wanted) {
    w_ = stage.boardWidth;
    h_ = stage.boardHeight;
    const std::size_t n = static_cast<std::size_t>(w_ * h_);
    blocked_.assign(n, false);
    exit_.assign(n, kNone);
    entrance_.assign(n, 0);
    splitter_.assign(n, Orientation::None);
    turntable_.assign(n, kNone);
    fixed_.assign(n, Orientation::None);
    laid_.assign(n, Orientation::None);
    station_.assign(n, StationType::Any);
    pusherType_.assign(n, StationType::Any);
    pusherDir_.assign(n, Orientation::None);
    for (const auto& p : stage.stations) {
      Block(p->X(), p->Y());
      // Recorded on the cell the station works on, not on the one it stands on, because that is
      // where a passing donut changes.
      if (On(p->GetTargetX(), p->GetTargetY())) station_[Index({p->GetTargetX(), p->GetTargetY()})] = p->stationType();
    }
    for (const auto& p : stage.pushers) {
      Block(p->X(), p->Y());
      if (On(p->GetTargetX(), p->GetTargetY())) {
        const std::size_t i = Index({p->GetTargetX(), p->GetTargetY()});
        pusherType_[i] = p->stationType();
        pusherDir_[i] = p->orientation();
      }
    }
    for (const auto& p : stage.fixedWalls) Block(p->X(), p->Y());
    for (const auto& p : stage.startPoints) Block(p->X(), p->Y());
    for (std::size_t e = 0; e < stage.endPoints.size(); ++e) {
      const auto& p = stage.endPoints[e];
      if (!On(p->X(), p->Y())) continue;
      // Only end points without a teleport id are exits that donuts can be delivered to. The
      // others are entrances and don't count toward exitCount_.
      if (p->TeleportId == 0) {
        ++exitCount_;
        exit_[Index({p->X(), p->Y()})] = static_cast<std::int32_t>(e);
      } else {
        entrance_[Index({p->X(), p->Y()})] = p->TeleportId;
      }
    }
    for (const auto& p : stage.togglingConveyorBelts) splitter_[Index({p->X(), p->Y()})] = p->orientation;
    for (std::size_t t = 0; t < stage.turntableConveyorBelts.size(); ++t) {
      const auto& p = stage.turntableConveyorBelts[t];
      turntable_[Index({p->X(), p->Y()})] = static_cast<std::int32_t>(t);
    }
    turntableAxes_.assign(stage.turntableConveyorBelts.size(), 0);
    for (const auto& p : stage.startingConveyorBelts) fixed_[Index({p->X(), p->Y()})] = p->orientation;
    result_.delivered.resize(stage.endPoints.size());
  }

  std::optional<PlannedLayout> Run(const std::vector<std::int32_t>& ovenOrder) {
    for (std::int32_t o : ovenOrder) {
      const auto& oven = stage_.startPoints[static_cast<std::size_t>(o)];
      // Start points with a teleport id are where teleported donuts come out. PlanFrom continues
      // from them when a flow enters the matching entrance.
      if (oven->TeleportId != 0) continue;
      MaskSet start = 0;
      for (StationType t : stage_.SpawnTypes) start |= 1u << Chain(t);
      // Without spawn types the oven sends plain donuts: mask 1, so bit 1 of the set.
      if (start == 0) start = 1u << 1;
      const auto reach = PlanFrom({oven->X(), oven->Y()}, oven->orientation(), start);
      if (!reach) return std::nullopt;
      for (const Reach& r : *reach) {
        // ovenExitPairs and pairMasks grow together, so entry k of one belongs to entry k of the
        // other. An exit reached with two masks adds two entries.
        ForEachMask(r.masks, [&](std::uint8_t m) {
          result_.delivered[static_cast<std::size_t>(r.exit)].insert(m);
          result_.ovenExitPairs.emplace_back(o, r.exit);
          result_.pairMasks.push_back(m);
        });
      }
    }
    for (std::size_t i = 0; i < laid_.size(); ++i) {
      if (laid_[i] != Orientation::None) {
        // Turns the index back into a cell: with a width of 10, index 23 is (3, 2). Only new belts
        // are listed, not the stage's starting belts.
        result_.belts.push_back({{static_cast<std::int32_t>(i) % w_, static_cast<std::int32_t>(i) / w_}, laid_[i]});
      }
    }
    for (std::uint8_t axes : turntableAxes_) {
      // 3 is both axis bits: some flow passed this turntable horizontally and some flow
      // vertically.
      if (axes == 3) result_.crossed = true;
    }
    return result_;
  }

 private:
  // A search node: a donut on `cell` with masks `set`; `free` when a new
  // belt goes there (its direction chosen), else it moves on along `dir`.
  struct Node {
    GridCell cell;
    MaskSet set;
    bool free;
    Orientation dir;
    std::int32_t cost;
    std::int32_t parent;
  };
  // How a move ends: Dead can't be made, Next stays in the same search, and the other three finish
  // it.
  enum class End { Dead, Exit, Teleporter, Splitter, Next };
  struct Arrival {
    End end = End::Dead;
    Node node{};
    std::int32_t exit = kNone;
  };

  bool On(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  std::size_t Index(GridCell c) const { return static_cast<std::size_t>(c.x + c.y * w_); }
  void Block(std::int32_t x, std::int32_t y) {
    if (On(x, y)) blocked_[Index({x, y})] = true;
  }

  // Whether an exit takes the flow. Each mask in the set must be wanted and, at an exit with a
  // fixed type, be exactly that type's chain: a Sprinkles exit takes 7 but neither 3 nor 15. With
  // three exits of which two are fed, a fed one is refused until the third has its flow.
  bool Accepts(std::int32_t exit, MaskSet set) const {
    const StationType type = stage_.endPoints[static_cast<std::size_t>(exit)]->ReceivingType();
    // A new flow takes an exit nothing feeds yet while there is one.
    bool ok = set != 0 && (usedExits_.contains(exit) ? usedExits_.size() >= exitCount_ : true);
    ForEachMask(set, [&](std::uint8_t m) {
      if (!wanted_.contains(m)) ok = false;
      if (type != StationType::Any && m != Chain(type)) ok = false;
    });
    return ok;
  }

  // What a donut of masks `set` moving `d` into `n` meets.
  Arrival Arrive(GridCell n, Orientation d, MaskSet set) const {
    Arrival a;
    if (!On(n.x, n.y)) return a;
    const std::size_t i = Index(n);
    // Exits and entrances are tested before the frame, so they can be reached on the outer ring
    // where belts can't go.
    if (exit_[i] != kNone) {
      const auto& exit = stage_.endPoints[static_cast<std::size_t>(exit_[i])];
      // An exit is entered only along its own orientation; from any other side the move is dead.
      if (exit->orientation() == d && Accepts(exit_[i], set)) {
        a.end = End::Exit;
        a.exit = exit_[i];
        a.node.set = set;
        a.node.cell = n;
      }
      return a;
    }
    if (entrance_[i] != 0) {
      a.end = End::Teleporter;
      a.node.cell = n;
      a.node.set = set;
      return a;
    }
    // The outer ring is the frame: no belt goes there.
    if (blocked_[i] || n.x == 0 || n.y == 0 || n.x == w_ - 1 || n.y == h_ - 1) return a;
    MaskSet next = set;
    // The station acts before the splitter, turntable and pusher are looked at, so the pusher
    // below judges the donut with its new topping.
    if (station_[i] != StationType::Any) {
      next = 0;
      ForEachMask(set, [&](std::uint8_t m) { next |= 1u << Apply(m, station_[i]); });
    }
    a.node.cell = n;
    a.node.set = next;
    if (splitter_[i] != Orientation::None) {
      // A splitter, too, is entered only along its own orientation.
      if (splitter_[i] == d) a.end = End::Splitter;
      return a;
    }
    if (turntable_[i] != kNone) {
      a.end = End::Next;
      // A turntable takes no belt and is left in the direction it was entered.
      a.node.free = false;
      a.node.dir = d;
      return a;
    }
    // A pusher that takes every donut of the set sends it on its way.
    Orientation forced = Orientation::None;
    if (pusherDir_[i] != Orientation::None) {
      int takes = 0;
      int total = 0;
      ForEachMask(next, [&](std::uint8_t m) {
        ++total;
        if (MostRecent(m) == pusherType_[i]) ++takes;
      });
      // A pusher that takes some masks of the set and not others would part the flow, which a
      // single path can't follow, so the move is dead.
      if (takes != 0 && takes != total) return a;
      if (takes == total) forced = pusherDir_[i];
    }
    const Orientation belt = fixed_[i] != Orientation::None ? fixed_[i] : laid_[i];
    a.end = End::Next;
    if (belt != Orientation::None) {
      a.node.free = false;
      // The push wins over the direction of a belt that is already there.
      a.node.dir = forced != Orientation::None ? forced : belt;
    } else {
      a.node.free = true;
      a.node.dir = forced;  // None: any direction
    }
    return a;
  }

  // Packs what tells two search nodes apart into one number; cost and parent stay out. Each
  // coordinate has 8 bits, so cells are distinct for boards up to 256 on a side.
  static std::uint64_t Key(const Node& n) {
    return static_cast<std::uint64_t>(n.cell.x & 0xff) | (static_cast<std::uint64_t>(n.cell.y & 0xff) << 8) |
           (static_cast<std::uint64_t>(n.free) << 16) | (static_cast<std::uint64_t>(n.dir) << 17) |
           (static_cast<std::uint64_t>(n.set) << 24);
  }

  // Plans one flow from a cell and everything behind it, and returns the exits reached, or nullopt
  // if it can't be completed. Stepping onto a cell that needs a new belt costs 1, any other step
  // 0. Free steps go to the front of the queue and paid ones to the back, so nodes are taken in
  // order of cost and the first usable end has the fewest new belts.
  std::optional<std::vector<Reach>> PlanFrom(GridCell start, Orientation dir, MaskSet set) {
    std::vector<Node> nodes;
    std::unordered_map<std::uint64_t, std::int32_t> best;
    std::deque<std::int32_t> open;
    // The start is not free, so no belt is laid there. Its set is taken as given, so a station
    // working on a splitter's cell isn't applied twice.
    nodes.push_back({start, set, false, dir, 0, -1});
    open.push_back(0);
    best[Key(nodes[0])] = 0;
    struct Found {
      std::int32_t node;
      Arrival arrival;
    };
    std::optional<Found> found;
    while (!open.empty() && !found) {
      const std::int32_t id = open.front();
      open.pop_front();
      // A copy, because the push_back calls below may move the vector's storage.
      const Node node = nodes[static_cast<std::size_t>(id)];
      std::vector<Orientation> dirs;
      if (node.free && node.dir == Orientation::None) {
        dirs = {Orientation::Up, Orientation::Down, Orientation::Left, Orientation::Right};
      } else {
        dirs = {node.dir};
      }
      for (Orientation d : dirs) {
        Arrival a = Arrive(Step(node.cell, d), d, node.set);
        if (a.end == End::Dead) continue;
        if (a.end != End::Next) {
          // Record the direction taken on the last cell.
          nodes.push_back({node.cell, node.set, node.free, d, node.cost, node.parent});
          const std::int32_t last = static_cast<std::int32_t>(nodes.size()) - 1;
          if (!TerminalUsable(a)) continue;
          found = Found{last, a};
          break;
        }
        Node next = a.node;
        next.cost = node.cost + (next.free ? 1 : 0);
        next.parent = id;
        // The parent's chosen direction is recovered from the cells.
        const std::uint64_t key = Key(next);
        const auto seen = best.find(key);
        // Reaching a known state again only helps if it is cheaper. This also stops the search
        // from circling on existing belts.
        if (seen != best.end() && nodes[static_cast<std::size_t>(seen->second)].cost <= next.cost) continue;
        nodes.push_back(next);
        const std::int32_t nid = static_cast<std::int32_t>(nodes.size()) - 1;
        best[key] = nid;
        if (next.free) {
          open.push_back(nid);
        } else {
          open.push_front(nid);
        }
      }
    }
    if (!found) return std::nullopt;

    // Walk back: every free node gets a belt toward the next cell.
    std::vector<std::pair<GridCell, Orientation>> belts;
    std::int32_t id = found->node;
    GridCell toward = found->arrival.node.cell;
    while (id >= 0) {
      const Node& n = nodes[static_cast<std::size_t>(id)];
      // Cells with a belt, turntables and the start are not free and keep what they have.
      if (n.free) {
        const Orientation o = Direction(n.cell, toward);
        belts.emplace_back(n.cell, o);
      }
      toward = n.cell;
      id = n.parent;
    }
    for (const auto& [cell, o] : belts) {
      if (laid_[Index(cell)] != Orientation::None) return std::nullopt;  // the path crosses itself
      // Laid before the flows behind a teleporter or splitter are planned, so those see these
      // belts and can join them.
      laid_[Index(cell)] = o;
    }
    // Turntables passed and pushes, for the stage's idea.
    for (id = found->node; id >= 0; id = nodes[static_cast<std::size_t>(id)].parent) {
      const Node& n = nodes[static_cast<std::size_t>(id)];
      const std::size_t i = Index(n.cell);
      if (turntable_[i] != kNone) {
        const bool vertical = n.dir == Orientation::Up || n.dir == Orientation::Down;
        // Bit 2 stands for vertical travel, bit 1 for horizontal. The bits add up over all flows,
        // and Run reads 3 as crossed.
        turntableAxes_[static_cast<std::size_t>(turntable_[i])] |= vertical ? 2 : 1;
      }
      if (pusherDir_[i] != Orientation::None && n.dir == pusherDir_[i]) {
        bool takes = false;
        ForEachMask(n.set, [&](std::uint8_t m) { takes = takes || MostRecent(m) == pusherType_[i]; });
        if (takes) result_.pushed = true;
      }
    }

    const Arrival& a = found->arrival;
    if (a.end == End::Exit) {
      usedExits_.insert(a.exit);
      return std::vector<Reach>{{a.exit, a.node.set}};
    }
    const std::size_t i = Index(a.node.cell);
    auto memo = continued_.find(i);
    if (memo != continued_.end()) {
      // Joining a teleporter or splitter already planned: only with donuts it already carries.
      if ((a.node.set & ~memo->second.first) != 0) return std::nullopt;
      return memo->second.second;
    }
    // Entered with no exits yet, which marks it as still being planned. TerminalUsable then
    // refuses it to the flows planned in the recursion below.
    continued_[i] = {a.node.set, {}};
    std::vector<Reach> reached;
    if (a.end == End::Teleporter) {
      result_.teleported = true;
      for (const auto& p : stage_.startPoints) {
        // Every start point with the entrance's id gets its own flow with the full set, and all of
        // them must succeed.
        if (p->TeleportId != entrance_[i]) continue;
        auto more = PlanFrom({p->X(), p->Y()}, p->orientation(), a.node.set);
        if (!more) return std::nullopt;
        reached.insert(reached.end(), more->begin(), more->end());
      }
      if (reached.empty()) return std::nullopt;
    } else {
      result_.split = true;
      const Orientation o = splitter_[i];
      // Both toggle states are planned with the whole set, since a donut of any mask may go to
      // either side. The second side already sees the belts of the first.
      for (bool side : {false, true}) {
        auto more = PlanFrom(a.node.cell, TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(o, side),
                             a.node.set);
        if (!more) return std::nullopt;
        reached.insert(reached.end(), more->begin(), more->end());
      }
    }
    continued_[i].second = reached;
    return reached;
  }

  // Whether the search may stop at this end. Exits were already checked by Accepts. A splitter or
  // entrance is usable if it is new or has its exits recorded.
  bool TerminalUsable(const Arrival& a) const {
    if (a.end == End::Exit) return true;
    const auto memo = continued_.find(Index(a.node.cell));
    // A teleporter or splitter whose onward flows are still being planned would loop.
    return memo == continued_.end() || !memo->second.second.empty();
  }

  // The direction between two neighbouring cells. They differ in one coordinate only, so the order
  // of the tests doesn't matter.
  static Orientation Direction(GridCell from, GridCell to) {
    if (to.x > from.x) return Orientation::Right;
    if (to.x < from.x) return Orientation::Left;
    if (to.y > from.y) return Orientation::Up;
    return Orientation::Down;
  }

  const StageData& stage_;
  const std::set<std::uint8_t>& wanted_;
  std::int32_t w_ = 0;
  std::int32_t h_ = 0;
  std::vector<bool> blocked_;
  std::vector<std::int32_t> exit_;
  std::vector<std::int32_t> entrance_;
  std::vector<Orientation> splitter_;
  std::vector<std::int32_t> turntable_;
  std::vector<Orientation> fixed_;
  std::vector<Orientation> laid_;
  std::vector<StationType> station_;
  std::vector<StationType> pusherType_;
  std::vector<Orientation> pusherDir_;
  std::vector<std::uint8_t> turntableAxes_;
  // For each teleporter entrance or splitter, by cell index, the masks it was planned with and the
  // exits reached behind it.
  std::map<std::size_t, std::pair<MaskSet, std::vector<Reach>>> continued_;
  PlannedLayout result_;
  std::set<std::int32_t> usedExits_;
  std::size_t exitCount_ = 0;
};

}  // namespace

// Every call plans from an empty board. Earlier ovens get the first choice of exits and cells, so
// another order can succeed where one gives nullopt.
std::optional<PlannedLayout> PlanLayout(const StageData& stage, const std::set<std::uint8_t>& wanted,
                                        const std::vector<std::int32_t>& ovenOrder) {
  Planner planner(stage, wanted);
  return planner.Run(ovenOrder);
}
