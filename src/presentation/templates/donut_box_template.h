#pragma once
// The world-select donut box: a box with a lid that opens on the animator's
// "Closed" (true opens it) at the speed "Time", clouds around it, the world's
// title above it, and twelve donut slots in stage order, each with its donut,
// its lock, its click box and a "Selected" clip.

namespace DonutBoxTemplate {
// The box without a title; world n's box is Name + n ("WorldSelect/DonutBox1"),
// titled with the term "UI/WorldSelect/World" + n ("UI/WorldSelect/DemoWorld" + n
// while the kiosk serves the demo worlds, for the worlds that have one).
inline constexpr const char* Name = "WorldSelect/DonutBox";
inline constexpr int WORLD_COUNT = 12;
inline constexpr int SLOT_COUNT = 12;
// As many as the looks' `donutsPerRow`, so a row move lands on the donut below.
inline constexpr int SLOTS_PER_ROW = 4;
// Registers the template once (later calls do nothing).
void Register();
}  // namespace DonutBoxTemplate
