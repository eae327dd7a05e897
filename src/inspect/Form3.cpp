#include "inspect/Form3.h"
