/*
 * Writes the failed condition and its place to stderr, then aborts the process.
 */
#include "UMPrecondition.h"

#include <cstdio>
#include <cstdlib>

void UMPreconditionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: Assertion failed: (%s)\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}
