#pragma once
// Whether the compiler targets SSE2 (every x86-64 compiler does), for the
// loops that look at sixteen bytes of text at a time. Each such loop has a
// portable form beside it; PERVEDRA_PORTABLE_ONLY builds that form alone,
// so that its tests run on any machine.

#if !defined(PERVEDRA_PORTABLE_ONLY) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define PERVEDRA_SSE2 1
#include <emmintrin.h>
#endif
