// KELVRA_PRINTF(f, a): the compiler checks a printf-style format (argument f)
// against the arguments from a. MinGW-w64's GCC reads plain "printf" as the
// Microsoft runtime's format, while our formatting follows C99 (%lld, %zu), so
// it is told "gnu_printf"; Clang knows only "printf".
#pragma once

#if defined(__MINGW32__) && !defined(__clang__)
#define KELVRA_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define KELVRA_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif
