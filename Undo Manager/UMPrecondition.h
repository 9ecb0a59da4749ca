#pragma once

// A broken precondition of the undo framework is a programming error: the program stops
// with the failed condition named in the words callers know it by.
[[noreturn]] void UMPreconditionFailed(const char* condition, const char* file, int line);

#define UM_REQUIRE(ok, condition)                                                                  \
    do {                                                                                           \
        if (!(ok))                                                                                 \
            UMPreconditionFailed(condition, __FILE__, __LINE__);                                  \
    } while (0)
