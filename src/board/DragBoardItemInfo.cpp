#include "board/DragBoardItemInfo.h"
