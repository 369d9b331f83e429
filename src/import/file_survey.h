#pragma once

#include "import/board_writer.h"
#include "import/drawing_writer.h"

namespace mirtak {

// The first pass over one file: a board's layer fills `board`, a drawing `drawing`.
struct FileSurvey {
    BoardSurvey board;
    DrawingSurvey drawing;
};

}  // namespace mirtak
