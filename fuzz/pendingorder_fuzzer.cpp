// The pending-order file, read as the order dialog reads it, then changed as an upload
// or a deletion changes it.
#include "FOLPendingOrders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The run ends without a chance to clean up: each input leaves nothing behind.
    static const std::filesystem::path file = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
               ("fol-pendingorder-fuzz-" + std::to_string(getpid()) + ".xml");
    }();
    std::filesystem::path aside = file;
    aside += ".damaged";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    FOLPendingOrders pending(file);
    const auto orders = pending.readPendingOrder();
    if (!orders.empty())
        pending.deleteOrderDetail(orders.front().id);
    FOLPendingOrder order;
    order.id = "1";
    pending.createxmlPendingOrder(order);
    if (pending.readPendingOrder().empty())
        __builtin_trap();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(aside, ec);
    return 0;
}
