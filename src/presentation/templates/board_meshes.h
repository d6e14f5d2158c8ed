#pragma once
// The shared meshes and materials of the board view templates: one mesh per
// part, made once and shared by every instance, tessellated no finer than a
// board cell shows at board scale. Colours go through property blocks, so the
// materials stay shared and runs of one mesh stay merged.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace BoardMeshes {

// Every mesh is centred on its cell's middle; templates place them at (0.5, 0.5).
// Slots: 0 bed, 1 frame, 2 side bands, 3 rollers.
const std::shared_ptr<engine::Mesh>& Belt();
const std::shared_ptr<engine::Mesh>& BeltRail();
const std::shared_ptr<engine::Mesh>& CornerPiece();
// Bevelled kerbs along a ring cell's outer side (side) or two sides (corner), 24 and 48 triangles.
const std::shared_ptr<engine::Mesh>& Wall();
const std::shared_ptr<engine::Mesh>& WallCorner();
// Slots 0 body, 1 topping head, 2 pillar.
const std::shared_ptr<engine::Mesh>& ToppingStation();
// Slots 0 base, 1 paddle.
const std::shared_ptr<engine::Mesh>& Pusher();
// Slots 0 frame, 1 gate.
const std::shared_ptr<engine::Mesh>& Splitter();
// Slots 0 rim, 1 disc, 2 stripe 1, 3 stripe 2.
const std::shared_ptr<engine::Mesh>& Turntable();
// Slots 0 block, 1 top.
const std::shared_ptr<engine::Mesh>& FixedWall();
// Slots 0 base, 1 and 2 metal, 3 belt.
const std::shared_ptr<engine::Mesh>& Oven();
// Slots 0 light, 1 dark, 2 metal.
const std::shared_ptr<engine::Mesh>& Exit();
// Slots 0 base, 1 portal, 2 metal.
const std::shared_ptr<engine::Mesh>& TeleportEntrance();
// Slots 0 metal, 1 base, 2 metal, 3 belt.
const std::shared_ptr<engine::Mesh>& TeleportExit();
const std::shared_ptr<engine::Mesh>& EffectRing();
const std::shared_ptr<engine::Mesh>& DonutCake();
const std::shared_ptr<engine::Mesh>& DonutFrosting();
const std::shared_ptr<engine::Mesh>& DonutSprinkles();
const std::shared_ptr<engine::Mesh>& DonutCream();
// Slots 0 cherry, 1 stem.
const std::shared_ptr<engine::Mesh>& DonutCherry();
// A unit square from (0, 0) to (1, 1) facing the camera.
const std::shared_ptr<engine::Mesh>& UnitQuad();

}  // namespace BoardMeshes

namespace BoardMaterials {
// White lit material every painted part shares.
const std::shared_ptr<engine::Material>& Lit();
const std::shared_ptr<engine::Material>& Particle();
// The cake of a donut not yet available.
const std::shared_ptr<engine::Material>& EmptyCake();
}  // namespace BoardMaterials
