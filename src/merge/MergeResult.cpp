#include "merge/MergeResult.h"
