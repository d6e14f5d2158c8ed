#pragma once
// BackgroundManager: the vertical colour gradient behind everything. It shows
// the colours of the world on screen and blends to another world's over 2 s
// (per physics step) when EvWorldColorsSet arrives, continuing from what is
// shown if a blend still runs. The gradient is a UI image with a "UI/Gradient"
// material, or a renderer with a "Glaze/Gradient" material coloured through
// the shared property block; a renderer under the main camera is kept sized
// to fill the view at its distance. A scene singleton.

#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "events/event_records.h"
#include "events/scene_singleton.h"

class BackgroundManager : public SceneSingleton<BackgroundManager> {
 public:
  static constexpr float TRANSITION_TIME = 2.0f;

  // Scene content.
  bool _useImage = false;
  engine::Ref<engine::Renderer> _backgroundRenderer;
  engine::Ref<engine::Image> _image;

  engine::Color currentTopColor() const { return _currentTopColor; }
  engine::Color currentBottomColor() const { return _currentBottomColor; }
  bool blending() const { return _time > 0.0f; }

  void OnWorldColorsSet(const EvWorldColorsSet& ev) { UpdateBackgroundColors(ev.worldNumber); }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void UpdateBackgroundColors(int world);
  void SetBackgroundColors(engine::Color top, engine::Color bottom);
  void FitToCamera();
  engine::Color MaterialColor(int propertyId, const char* name) const;

  engine::Color _currentTopColor, _currentBottomColor;
  engine::Color _startTopColor, _startBottomColor;
  engine::Color _targetTopColor, _targetBottomColor;
  float _time = 0.0f;
  bool _hasColors = false;
};
