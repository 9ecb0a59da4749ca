// What the page strip and the template list learn of a page when it is saved.
#include "FOLDocument.h"

#include "CApplicationContext.h"
#include "FOLDocumentPreview.h"
#include "FOLFilesList.h"
#include "FOLMacCMBitmap.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's modification time in seconds; 0 when it cannot be opened for reading.
uint32_t modificationTime(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    return known && info.st_mtim.tv_sec > 0 ? uint32_t(info.st_mtim.tv_sec) : 0;
}

int32_t truncatedPixels(double value)
{
    return value >= 1 ? int32_t(std::min(value, double(INT32_MAX))) : 0;
}

} // namespace

bool FOLDocument::pageThumbRecord(const QString& path, const FOLMacCMBitmap& thmBmp, bool templateMode,
                                  catalogdata_type& record) const
{
    // A page saved alone is on no page strip, and the album facts the strip is given
    // would describe no album: only the template list takes pages without one.
    if (!m_pAlbum && !templateMode)
        return false;

    const bool panoramic = m_pAlbum && m_pAlbum->isPanaromic();
    const bool cover = m_pAlbum && m_pAlbum->hasCoverPage();
    const bool firstRight = m_pAlbum && m_pAlbum->isFirstPagePosInRight();
    const int pages = m_pAlbum ? m_pAlbum->noOfPages() : 0;
    const int totalPages = (panoramic ? pages / 2 + (firstRight ? 1 : 0) : pages) + (cover ? 1 : 0);
    const int index = m_pAlbum ? m_pAlbum->getIndex(this) : -1;

    auto entry = std::make_shared<_tag_FILESLIST>();
    entry->szPath = path.toStdString();
    FOLSize size{};
    if (m_pCanvasData)
        m_pCanvasData->getCanvasSize(size, index);
    entry->nImageWidth = truncatedPixels(size.width);
    entry->nImageHeight = truncatedPixels(size.height);
    entry->dwBpp = 24;
    // The first and the last page of a spread album that starts on the right stand alone
    // on their spread: the strip shows them as half of one, twice as wide as the page.
    // A page that is both is still one page on one spread.
    if (panoramic && !templateMode && firstRight && index >= 0 &&
        (index == (cover ? 1 : 0) || index == totalPages - 1))
        entry->nImageWidth = truncatedPixels(2.0 * entry->nImageWidth);
    entry->dwModTime = modificationTime(entry->szPath);

    record = catalogdata_type();
    record.pFileList = std::move(entry);
    record.pThmBmp = std::make_shared<FOLMacCMBitmap>(thmBmp);
    record.list = templateMode ? CPageThumbList::Templates : CPageThumbList::AlbumPages;
    record.nPageIndex = index;
    record.albDict = {
        {QStringLiteral("ISPANAROMIC"), panoramic},
        {QStringLiteral("HASCOVERPAGE"), cover},
        {QStringLiteral("TOTALPAGES"), totalPages},
        {QStringLiteral("ISTEMPLATE"), m_blTemplateFlag},
        {QStringLiteral("FIRSTPAGEPOSITION"), firstRight},
    };
    return true;
}

void FOLDocument::updatePageThumb(const QString& path, const FOLMacCMBitmap* thmBmp)
{
    CApplicationContext* app = CApplicationContext::shared();
    catalogdata_type record;
    if (thmBmp && app && pageThumbRecord(path, *thmBmp, app->isTemplateMode(), record))
        app->onUpdateprjCatalog(record);
}

bool FOLDocument::unsavedThumbRecord(catalogdata_type& record) const
{
    const int index = m_pAlbum ? m_pAlbum->getIndex(this) : -1;
    if (index < 0)
        return false;
    CPagePreviewOptions options;
    options.nPageIndex = index;
    const std::unique_ptr<FOLMacCMBitmap> thumbnail = FOLPageThumbnail(*this, options);
    if (!thumbnail || !thumbnail->bitmapData())
        return false;
    // In the byte order a saved page's thumbnail reaches the strip.
    FOLMacCMBitmap::swapRAndBComponents(thumbnail->bitmapData(), thumbnail->pixelsWide(), thumbnail->pixelsHigh(),
                                        thumbnail->bytesPerRow(), thumbnail->hasAlpha());
    return pageThumbRecord(m_pAlbum->getAbsolutePathOfPage(index), *thumbnail, false, record);
}
