// Feeds arbitrary bytes to the page file reader as a page (with whatever follows its root,
// as a saved page's preview trailer does), then writes what it accepted and reads that
// again, until the page text settles.
#include "CCanvasData.h"
#include "CHeadlessApplicationContext.h"
#include "FOLPageModel.h"
#include "FOLErrorSink.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class QuietSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert&) override {}
};

std::unique_ptr<FOLPageModel> newDocument()
{
    auto document = std::make_unique<FOLPageModel>();
    document->setCanvasData(std::make_unique<CCanvasData>());
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No template mode: it would open the pictures the input names.
    static CHeadlessApplicationContext* context = [] {
        FOLSetErrorSink(std::make_shared<QuietSink>());
        CHeadlessApplicationContext::Options options;
        options.profileFolder = std::filesystem::temp_directory_path() / "page_fuzzer_profile";
        auto* c = new CHeadlessApplicationContext(options);
        CApplicationContext::setShared(c);
        return c;
    }();
    (void)context;

    const std::string text(reinterpret_cast<const char*>(data), size);
    auto document = newDocument();
    if (!FOLUnarchiver().unarchivePageText(text, "fuzz.xpg", document.get()))
        return 0;
    // Whatever the reader accepts is written, and what is written reads back. Reading a
    // border setting gives the page background a border record, so a page settles after
    // its second save: from then on a save and a read change nothing.
    std::string written;
    for (int round = 0; round < 3; ++round) {
        const std::string again = FOLArchiver().archivePageText(*document);
        if (round == 2 && again != written) {
            if (const char* dump = std::getenv("PAGE_FUZZER_DUMP")) {
                std::ofstream(std::string(dump) + ".1") << written;
                std::ofstream(std::string(dump) + ".2") << again;
            }
            std::abort();
        }
        written = again;
        document = newDocument();
        if (!FOLUnarchiver().unarchivePageText(written, "again.xpg", document.get()))
            std::abort();
    }
    return 0;
}
