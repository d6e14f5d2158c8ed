#pragma once
// The board view templates: every piece the stage builder and the view
// managers take from the pools. Each template's root has its pivot at the
// lower-left corner of its cell and covers [x, x + 1) x [y, y + 1); its
// "View" child sits at the cell's middle and is what RotatableObject turns.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "board/board_types.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace BoardTemplates {
inline constexpr const char* Belt = "Board/Belt";
inline constexpr const char* WallCorner = "Board/WallCorner";
inline constexpr const char* WallSide = "Board/WallSide";
inline constexpr const char* Floor = "Board/Floor";
inline constexpr const char* FrostingStation = "Board/FrostingStation";
inline constexpr const char* SprinkleStation = "Board/SprinkleStation";
inline constexpr const char* WhippedCreamStation = "Board/WhippedCreamStation";
inline constexpr const char* CherryStation = "Board/CherryStation";
inline constexpr const char* Pusher = "Board/Pusher";
inline constexpr const char* Splitter = "Board/Splitter";
inline constexpr const char* Turntable = "Board/Turntable";
inline constexpr const char* FixedWall = "Board/FixedWall";
inline constexpr const char* Oven = "Board/Oven";
inline constexpr const char* Exit = "Board/Exit";
inline constexpr const char* TeleportEntrance = "Board/TeleportEntrance";
inline constexpr const char* TeleportExit = "Board/TeleportExit";
inline constexpr const char* Hat = "Board/Hat";
inline constexpr const char* Donut = "Board/Donut";

// Registers every template once (later calls do nothing).
void RegisterAll();
// Every name above, in that order.
const std::vector<const char*>& Names();
}  // namespace BoardTemplates

// The floor of one board: a single surface whose texture holds each cell's
// tile colour with its grout along the cell's lower and left edges. Cells are
// written by their FloorTileView; the texture is rebuilt once per frame at
// most, in LateUpdate, when a cell changed.
class BoardFloorSurface final : public engine::Component {
 public:
  static constexpr int TEXELS_PER_CELL = 10;

  void SetCell(GridCell cell, const engine::Color& tile, const engine::Color& grout);
  void RemoveCell(GridCell cell);
  int cellCount() const { return static_cast<int>(_cells.size()); }
  // The colour a cell's tile is drawn with (clear when it has none).
  engine::Color TileColor(GridCell cell) const;

  void Awake() override;
  void LateUpdate() override { Rebuild(); }
  // Rebuilds the texture now when a cell changed.
  void Rebuild();

 private:
  struct Cell {
    engine::Color tile, grout;
  };
  std::unordered_map<GridCell, Cell> _cells;
  bool _dirty = false;
  engine::Ref<engine::MeshRenderer> _renderer;
  std::shared_ptr<engine::Material> _material;
  std::shared_ptr<engine::Texture2D> _texture;
};

// One floor cell, as the stage builder places it: it draws nothing itself and
// writes its colours into its board's surface (made on the parent when missing).
class FloorTileView final : public engine::Component {
 public:
  void SetColors(const engine::Color& tile, const engine::Color& tileEmission, const engine::Color& grout,
                 const engine::Color& groutEmission);
  // The tile alone (a floor cell under a topping station).
  void SetFloorColor(const engine::Color& tile, const engine::Color& tileEmission);
  void OnDisable() override;

 private:
  BoardFloorSurface* Surface();
  GridCell Cell() const;
  engine::Ref<BoardFloorSurface> _surface;
  GridCell _writtenCell{};
  bool _written = false;
  engine::Color _tile, _grout;
};
