#pragma once
// SSE2 where every x86-64 processor has it, for the few loops over a whole
// text that it speeds up; elsewhere KZPANO_SSE2 is 0 and they run plain. A
// build may set it to 0 itself, to test the plain loops on such a processor.

#ifndef KZPANO_SSE2
#if defined(__SSE2__) || defined(_M_X64)
#define KZPANO_SSE2 1
#else
#define KZPANO_SSE2 0
#endif
#endif

#if KZPANO_SSE2
#include <emmintrin.h>
#endif
