/*
 * Maps station types and orientations to their enumerator names. The views point at string
 * literals, so they stay valid for the whole run.
 */
#include "board/board_types.h"

std::string_view StationTypeName(StationType type) {
  switch (type) {
    case StationType::Plain: return "Plain";
    case StationType::Frosting: return "Frosting";
    case StationType::Sprinkles: return "Sprinkles";
    case StationType::WhippedCream: return "WhippedCream";
    case StationType::Cherries: return "Cherries";
    case StationType::Any: return "Any";
  }
  // Reached by combined flags such as 3, Plain and Frosting OR-ed.
  return {};
}

std::string_view OrientationName(Orientation orientation) {
  switch (orientation) {
    case Orientation::None: return "None";
    case Orientation::Up: return "Up";
    case Orientation::Down: return "Down";
    case Orientation::Left: return "Left";
    case Orientation::Right: return "Right";
  }
  return {};
}
