/*
 * Turns a pointer click into the EvAdvanceText event, whatever the click's data.
 */
#include "guidance/advance_click_catch.h"

#include "events/event_manager.h"
#include "events/event_records.h"

void AdvanceClickCatch::OnPointerClick(engine::PointerEventData&) {
  EventBus::EventManager::SendEvent(EvAdvanceText{});
}
