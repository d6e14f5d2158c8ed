#pragma once
// How a scene gets its settings component: the game scene builder calls this
// on the object that hosts the settings pages' buttons. The component's first
// start in the process applies the stored settings.

namespace engine {
class GameObject;
}
class SettingsManager;

SettingsManager& AddSettingsManager(engine::GameObject& host);
