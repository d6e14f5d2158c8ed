#pragma once
// Edge and corner states of belt and station views, computed by the belt
// layout editor and the station view manager.

struct ConveyorEdgeState {
  bool showEntrance = false;
  bool showExit = false;
  bool showLeft = false;
  bool showRight = false;
  friend bool operator==(const ConveyorEdgeState&, const ConveyorEdgeState&) = default;
};

struct StationCornerState {
  bool showExitLeft = false;
  bool showExitRight = false;
  bool showEntranceLeft = false;
  bool showEntranceRight = false;
  friend bool operator==(const StationCornerState&, const StationCornerState&) = default;
};
