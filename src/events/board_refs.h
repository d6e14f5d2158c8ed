#pragma once
// The board's types that the event records carry: only the cheap types header,
// so the event bus does not link the board model.

#include "board/board_types.h"

struct StageData;
