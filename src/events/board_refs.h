#pragma once
// The board's types that the event records carry.

#include "board/board_types.h"

struct StageData;
