/*
 * Binds each kind of board piece to the palette pairs its view's slots are painted with. Most
 * classes supply only SetColors; those that depend on a fixed trait of the piece copy it in
 * OnInitialize, which the base runs before the first paint, and the stations that react to play
 * also override ShouldUpdateColors. Views are pooled, so state kept here can outlive one piece
 * unless Initialize or OnEnable resets it.
 */
#pragma once
// The colour controller of each kind of board piece view: which palette pair
// each material slot gets. Slot order is the templates' (see templates/).

#include <vector>

#include "board/conveyor_belt.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/start_point.h"
#include "board/station.h"
#include "presentation/board_piece_material_controller.h"

class ConveyorMaterialController final : public BoardPieceMaterialControllerBase<ConveyorBelt> {
 public:
  // The rails, painted Metal.
  std::vector<engine::Ref<engine::Renderer>> edgeRenderers;

 protected:
  // Read again at each Initialize, since a pooled view may have shown a belt of the other sort
  // before.
  void OnInitialize(const ConveyorBelt& belt) override { _isFixedConveyor = belt.IsFixed(); }
  void SetColors(const ConveyorBelt& belt, float delta) override;

 private:
  bool _isFixedConveyor = false;
};

class FixedWallStationMaterialController final : public BoardPieceMaterialControllerBase<FixedWall> {
 protected:
  void SetColors(const FixedWall& wall, float delta) override;
};

class FrostingStationMaterialController final : public BoardPieceMaterialControllerBase<Station> {
 protected:
  void SetColors(const Station& station, float delta) override;
};

class SprinkleStationMaterialController final : public BoardPieceMaterialControllerBase<Station> {
 protected:
  void SetColors(const Station& station, float delta) override;
};

class WhippedCreamStationMaterialController final : public BoardPieceMaterialControllerBase<Station> {
 protected:
  void SetColors(const Station& station, float delta) override;
};

class CherryStationMaterialController final : public BoardPieceMaterialControllerBase<Station> {
 protected:
  void SetColors(const Station& station, float delta) override;
};

class PusherStationMaterialController final : public BoardPieceMaterialControllerBase<Pusher> {
 public:
  // The colour last worked out for slot 1, with any flash already mixed in.
  const engine::Color& pusherColor() const { return _pusherColor; }

 protected:
  // The type is copied here and not followed: a pusher whose type changes later keeps its old
  // colour until the view is initialized again.
  void OnInitialize(const Pusher& pusher) override { _stationType = pusher.stationType(); }
  void SetColors(const Pusher& pusher, float delta) override;

 private:
  StationType _stationType = StationType::Plain;
  // The fallback for a station type that has no pair of its own in SetColors.
  engine::Color _pusherColor = engine::Color::white();
  engine::Color _pusherEmissive = engine::Color::white();
};

class ToggleMaterialController final : public BoardPieceMaterialControllerBase<TogglingConveyorBelt> {
 protected:
  void SetColors(const TogglingConveyorBelt& belt, float delta) override;
};

class TurntableStationMaterialController final : public BoardPieceMaterialControllerBase<TurntableConveyorBelt> {
 public:
  // Painted Metal as whole renderers; empty references are skipped.
  std::vector<engine::Ref<engine::Renderer>> cornerRenderers;

 protected:
  void SetColors(const TurntableConveyorBelt& belt, float delta) override;
};

class StartStationMaterialController final : public BoardPieceMaterialControllerBase<StartPoint> {
 public:
  // With these defaults the base is slot 0, the metal slots 1 and 2, and the conveyor slot 3. The
  // four must stay distinct, or a later paint in SetColors overwrites an earlier one.
  int primaryColorIndex = 0;
  int secondaryColorIndex = 3;
  int metal1Index = 1;
  int metal2Index = 2;
  // Forgets the state of the piece shown before. If play is already running at the first Update,
  // the mismatch with false costs one extra repaint.
  void OnEnable() override { _hasPreviouslySentDonut = _previouslyPlaying = false; }

 protected:
  bool ShouldUpdateColors(const StartPoint& oven, float delta) override;
  void SetColors(const StartPoint& oven, float delta) override;

 private:
  // The state seen by the last ShouldUpdateColors call, not necessarily the one last painted.
  bool _hasPreviouslySentDonut = false;
  bool _previouslyPlaying = false;
};

class EndStationMaterialController final : public BoardPieceMaterialControllerBase<EndPoint> {
 public:
  // Same reset as for the start station, so a reused view does not compare against another exit's
  // history.
  void OnEnable() override { _hasPreviouslyRecievedDonut = _previouslyPlaying = false; }

 protected:
  bool ShouldUpdateColors(const EndPoint& exit, float delta) override;
  void SetColors(const EndPoint& exit, float delta) override;

 private:
  bool _hasPreviouslyRecievedDonut = false;
  bool _previouslyPlaying = false;
};

class TeleportEntranceMaterialController final : public BoardPieceMaterialControllerBase<EndPoint> {
 public:
  std::vector<engine::Ref<engine::Renderer>> cornerRenderers;

 protected:
  void SetColors(const EndPoint& entrance, float delta) override;

 private:
  // Not cleared by Initialize, so a pooled view warns once in its lifetime, not once per piece.
  bool _warnedEmptyList = false;
};

class TeleportExitMaterialController final : public BoardPieceMaterialControllerBase<StartPoint> {
 protected:
  void SetColors(const StartPoint& exit, float delta) override;

 private:
  bool _warnedEmptyList = false;
};

// Paints the tutorial pointer with the current world's pointer pair when enabled.
class PointerIndicatorMaterialController final : public engine::Component {
 public:
  // May be left empty; OnEnable then does nothing.
  engine::Ref<engine::Renderer> pointerRenderer;
  void OnEnable() override;

 private:
  engine::MaterialPropertyBlock propertyBlock;
};

// Index into one teleporter palette list: min(teleportId - 1, size - 1), at
// least 0; -1 for an empty list.
int TeleporterPaletteIndex(int teleportId, std::size_t listSize);
