#include "options/Form2.h"
