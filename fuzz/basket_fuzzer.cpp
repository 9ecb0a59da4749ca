// The basket file "MyBasket.xml" as a hostile file: its reader, and every operation that
// loads, changes and writes it back, which must leave a file that loads again.
#include "FOLBasket.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lines = FOLBasketFile::readBasketText(text);
    if (!lines)
        return 0;
    static QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "MyBasket.xml";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the basket reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    FOLBasketFile basket(file);
    // The file holds the same bytes as the text, so it must load with the same number of lines.
    const auto fromFile = basket.readBasketXML();
    if (!fromFile || fromFile->size() != lines->size())
        __builtin_trap();
    // Three lines give 2; an empty basket gives -1, so the calls below also meet an index outside
    // the list.
    const int last = static_cast<int>(lines->size()) - 1;
    basket.readAccessoryFromMybasket(last);
    basket.hasParentAlbum(last);
    basket.writetobasketxml(last, "3", "12.5");
    basket.writeAccessorytoBasketxml(last, {{"Bags(Blue)", "1", "$2.50", "1", "2.50"}}, "$");
    FOLBasketAddress ship;
    ship.contactName = "Ann";
    // The ampersand and angle brackets must be escaped on writing, or the final read would fail.
    ship.add1 = "1 & 2 <St>";
    basket.writeuserinfotobasketxml({}, ship, {"P", "1.00", {}});
    basket.deleteAddProduct(0);
    FOLBasketLine added;
    added.entryName = "Mac_05032009_142307";
    added.path = lines->empty() ? QString() : lines->front().path;
    basket.createBasketXml(added);
    if (!basket.readBasketXML())
        __builtin_trap();
    return 0;
}
