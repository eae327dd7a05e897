#pragma once
// SSE2 where every x86-64 processor has it, for the few loops over a whole
// text that it speeds up; elsewhere KZPANO_SSE2 is 0 and they run plain.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KZPANO_SSE2 1
#else
#define KZPANO_SSE2 0
#endif
