#include "inspect/PointSearch.h"
