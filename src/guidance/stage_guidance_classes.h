#pragma once
// Registers the stage tutorials, the stage reminders and the stage narratives
// with the guidance record's class registry, each with the scene values it
// reads from its entry's "values":
//   FrostingReminder, CreationReminder: "world", "stage"; CreationReminder
//     also "dependentNarrative" (an entry id);
//   ShowUntilMachineStartTutorial: "boxNumber", "puzzleNumber";
//   BasicStageNarrative: "world", "stage", optional "demo": {"world", "stage"},
//     "disableManualAdvancement", "lines": [{"term", "clip", "isTutorial", "yOffset"}];
//   DonutsDeliveredNarrative: "world", "stage", optional "demo", "term", "clips" (six paths).
// The other tutorials are bound to their stages in code. Safe to call again.

namespace StageGuidanceClasses {
void Register();
}
