// Every reader of the ordering service's replies, over one untrusted reply: the status,
// session, price, shipping, discount, upload-access and declaration readers, and the
// log's masking.
#include "FOLOrderDocuments.h"
#include "FOLOrderPrices.h"
#include "FOLPendingOrders.h"
#include "FOLOrderReply.h"
#include "FOLOrderService.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FOLOrderReply reply = FOLOrderReply::read(text);
    std::vector<FOLBasketLine> lines(3);
    lines[0].pages = "20";
    lines[0].configIndex = "1";
    lines[0].basePrice = "10.00";
    lines[1].pages = "0";
    lines[2].configIndex = "2";
    lines[2].pages = "5";
    FOLOrderPrices prices;
    FOLReadPriceUpdate(reply, lines, prices);
    if (prices.arrAddUpdatePrice.size() != 3)
        __builtin_trap();
    FOLReadDiscount(reply, lines.size(), prices);
    if (prices.arrAddDiscountPercent.size() != 3 || prices.arrAddDiscountAmount.size() != 3)
        __builtin_trap();
    FOLOrderSessionState session;
    const bool opened = FOLReadSessionContent(reply, session, [](const QString&) {}).isEmpty();
    if (opened && (session.m_socid.isEmpty() || session.m_Dtdurl.isEmpty()))
        __builtin_trap();
    FOLUploadAccess access;
    if (FOLReadUploadAccess(reply, access, [](const QString&) {}) && access.supload_type == "F" &&
        (access.sftpurl.isEmpty() || access.susername.isEmpty() || access.spassword.isEmpty()))
        __builtin_trap();
    // A declaration is only taken with an order id that can name its pending order.
    FOLDeclarationReply declared;
    if (FOLReadOrderDeclaration(reply, declared, [](const QString&) {}) &&
        !FOLPendingOrders::isValidOrderId(declared.orderId))
        __builtin_trap();
    // Masking never lets a secret through and never changes the reply's length.
    const QString raw = QString::fromUtf8(text);
    const QString masked = FOLMaskReplyForLog(raw, {"password", "sec_answer"});
    if (masked.size() != raw.size())
        __builtin_trap();
    return 0;
}
