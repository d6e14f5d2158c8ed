/*
 * Adds pieces to a stage and clears them from it, with each kind kept in its own list of shared
 * pointers. CreateStationAtPosition doesn't look at what already occupies the cell, so pieces can
 * pile up there until RemoveStationAtPosition clears it from all the lists that creation fills.
 */
#include "board/stage_data.h"

#include <algorithm>

namespace {

template <typename Piece>
void RemoveAt(std::vector<std::shared_ptr<Piece>>& pieces, GridCell position) {
  // Erases every piece on the cell, not just the first; one held elsewhere survives through its
  // shared_ptr.
  std::erase_if(pieces, [&](const std::shared_ptr<Piece>& piece) {
    return piece->X() == position.x && piece->Y() == position.y;
  });
}

}  // namespace

// Arguments a kind has no use for are ignored: filterType matters to pushers and end points,
// teleporterId to start and end points.
void StageData::CreateStationAtPosition(BoardPieceType boardPieceType, StationType filterType, GridCell position,
                                        Orientation orientation, std::int32_t teleporterId) {
  const std::int32_t x = position.x;
  const std::int32_t y = position.y;
  switch (boardPieceType) {
    case BoardPieceType::Frosting:
    case BoardPieceType::Sprinkles:
    case BoardPieceType::WhippedCream:
    case BoardPieceType::Cherries: {
      // The four topping kinds are 1 to 4 here and the flags 2, 4, 8, 16 there.
      const auto type = static_cast<StationType>(1u << static_cast<unsigned>(boardPieceType));
      // Kind 3, for example, gives 1 << 3 = 8.
      stations.push_back(std::make_shared<Station>(type, orientation, x, y));
      break;
    }
    case BoardPieceType::Pushers: pushers.push_back(std::make_shared<Pusher>(filterType, orientation, x, y)); break;
    case BoardPieceType::Togglers:
      togglingConveyorBelts.push_back(std::make_shared<TogglingConveyorBelt>(orientation, x, y));
      break;
    case BoardPieceType::Turntables:
      turntableConveyorBelts.push_back(std::make_shared<TurntableConveyorBelt>(x, y));
      break;
    case BoardPieceType::StartPoints:
      startPoints.push_back(std::make_shared<StartPoint>(orientation, x, y, teleporterId));
      break;
    case BoardPieceType::EndPoints:
      endPoints.push_back(std::make_shared<EndPoint>(orientation, x, y, filterType, teleporterId));
      break;
    case BoardPieceType::FixedWalls: fixedWalls.push_back(std::make_shared<FixedWall>(x, y)); break;
    // Other kinds add nothing and raise no error.
    default: break;
  }
}

void StageData::RemoveStationAtPosition(GridCell position) {
  RemoveAt(stations, position);
  RemoveAt(pushers, position);
  RemoveAt(fixedWalls, position);
  RemoveAt(togglingConveyorBelts, position);
  RemoveAt(turntableConveyorBelts, position);
  RemoveAt(startPoints, position);
  RemoveAt(endPoints, position);
}
