#pragma once
// The colour controllers of board piece views. Each paints its view's
// material slots in the look's palette through property blocks and, while its
// cell is a fault marker, flashes the whole view toward the offending colour
// in time with the beat: full strength on the beat, nothing at mid-beat.
//
// Nothing is allocated per frame: the controller's own block is read, changed
// and written back, and it repaints only when the flash strength or its
// piece's state changes.

#include <cmath>
#include <memory>

#include "board/board_types.h"
#include "gameplay/gameplay_manager.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "gameplay/offending_point_manager.h"
#include "presentation/music_manager.h"
#include "presentation/world_view_data.h"

// What every controller shares, whatever piece it shows.
class BoardPieceMaterialControllerCore : public engine::Component {
 public:
  static int COLOR_PROPERTY_ID() { return engine::ShaderProperty::Color(); }
  static int EMISSION_PROPERTY_ID() { return engine::ShaderProperty::EmissionColor(); }

  // The flash strength for beat progress p: `intensity` x |2p - 1|.
  static float FlashDelta(float intensity, float beatProgress) {
    return intensity * std::fabs(2.0f * beatProgress - 1.0f);
  }

  engine::Renderer* renderer() const { return renderer_.get(); }
  const WorldViewData* worldData() const { return worldData_; }
  bool initialized() const { return _initialized; }
  float cachedDelta() const { return _cachedDelta; }

  void Awake() override;

 protected:
  // Slot `slot` of `r` gets C and E moved toward the offending pair by delta (clamped to [0, 1]).
  void PaintSlot(engine::Renderer& r, int slot, const engine::Color& color, const engine::Color& emission,
                 float delta);
  // The same on the whole renderer (rails, corner pieces).
  void PaintRenderer(engine::Renderer& r, const engine::Color& color, const engine::Color& emission, float delta);
  void PaintSlot(int slot, const engine::Color& color, const engine::Color& emission, float delta) {
    if (renderer_) PaintSlot(*renderer_, slot, color, emission, delta);
  }
  void PaintMetal(int slot, float delta) { PaintSlot(slot, worldData_->colorMetal, worldData_->emissiveMetal, delta); }
  engine::Color Flashed(const engine::Color& c, float delta) const;
  engine::Color FlashedEmission(const engine::Color& e, float delta) const;

  engine::Ref<engine::Renderer> renderer_;
  engine::MaterialPropertyBlock propertyBlock;
  const WorldViewData* worldData_ = nullptr;
  bool _initialized = false;
  GridCell _position{};
  bool _wasFlashing = false;
  float _offendingTileIntensity = 0.0f;
  float _cachedDelta = 0.0f;
};

template <typename T>
class BoardPieceMaterialControllerBase : public BoardPieceMaterialControllerCore {
 public:
  // Called by the view's builder right after taking the view from its pool.
  void Initialize(const WorldViewData& worldData, std::shared_ptr<T> piece) {
    _boardPiece = std::move(piece);
    _position = {_boardPiece->X(), _boardPiece->Y()};
    worldData_ = &worldData;
    _offendingTileIntensity = worldData.colorOffendingPoint.a;
    OnInitialize(*_boardPiece);
    SetColors(*_boardPiece, 0.0f);
    _initialized = true;
  }

  const std::shared_ptr<T>& boardPiece() const { return _boardPiece; }

  void Update() override {
    if (!_initialized || !_boardPiece) return;
    if ((GameplayManager::currentStage != nullptr)) {
      float delta = 0.0f;
      if (OffendingPointManager::IsOffendingPoint(_position)) {
        _wasFlashing = true;
        delta = FlashDelta(_offendingTileIntensity, MusicManager::GetCurrentBeatProgress());
      } else {
        _wasFlashing = false;
      }
      if (delta != _cachedDelta || ShouldUpdateColors(*_boardPiece, delta)) SetColors(*_boardPiece, delta);
      _cachedDelta = delta;
    } else if (_wasFlashing) {
      SetColors(*_boardPiece, 0.0f);
      _wasFlashing = false;
    }
  }

 protected:
  virtual bool ShouldUpdateColors(const T& /*piece*/, float /*delta*/) { return false; }
  virtual void OnInitialize(const T& /*piece*/) {}
  virtual void SetColors(const T& piece, float offendingDelta) = 0;

  std::shared_ptr<T> _boardPiece;
};
