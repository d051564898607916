#pragma once

// For child processes of tests that must see a write fail half-way (a full
// disk): no file of this process may grow beyond `bytes`. A write past the
// limit then fails with EFBIG instead of killing the process with SIGXFSZ.

#include <csignal>
#include <sys/resource.h>

inline bool LimitFileSize(unsigned long long bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
