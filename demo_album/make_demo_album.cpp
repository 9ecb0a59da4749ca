// Writes the demo album: three pages in an album folder, from the pictures named on the
// command line, with every kind of page object and at least one of each effect, so that a
// new user (and the renderer's tests) can follow the whole road of an order; and beside it
// a few page templates per title and category for the template panel.
// The album is made as the new-album wizard makes one, of the demo lab's "Demo Photo Book"
// (single pages of 800 x 600 pixels at 100 DPI): it carries that product, so that it can be
// ordered and bound into the lab's parent album as a designed album would.
//
//   make_demo_album <album folder> <photo> <photo> <photo> <clip-art> <clip-art>
#include "CAlbumConfigData.h"
#include "CAlbumCreator.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlphaData.h"
#include "CBlurSharpData.h"
#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CFillPattern.h"
#include "CGlowData.h"
#include "CHeadlessApplicationContext.h"
#include "COutLineData.h"
#include "CPaintFrameData.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "CRotationData.h"
#include "CShadowData.h"
#include "CSkewPerspective.h"
#include "CatalogueRecordBuilder.h"
#include "ConfigAlbumData.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "FOLProductRules.h"
#include "FOLQImageBridge.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"
#include "UnarchiveXmlFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kPageWidth = 800, kPageHeight = 600, kDPI = 100;
// The demo lab's product of the demo album: the configuration's index in its category, and
// the album's page count (its first page quantity).
const char* const kDemoBookCategory = "Photo Books";
constexpr int kDemoBookConfig = 7, kDemoBookPages = 3;

struct Pictures {
    std::string photo[3];
    std::string clipArt[2];
    std::string mask;
    std::string frame;
};

bool savePng(const QImage& image, const std::string& path)
{
    auto bitmap = FOLBitmapFromImage(image);
    return bitmap && bitmap->saveImageToFile(path, 4, 100);
}

// A grey mask: an ellipse, white inside, black outside (soft edges come from the effect).
bool writeMask(const std::string& path)
{
    QImage mask(400, 300, QImage::Format_RGB888);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(20, 15, 360, 270));
    painter.end();
    return savePng(mask, path);
}

// A frame picture: a gold border around a window, which frames mark with half alpha.
bool writeFrame(const std::string& path)
{
    QImage frame(400, 300, QImage::Format_ARGB32);
    frame.fill(QColor(190, 150, 60));
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(30, 30, 340, 240), QColor(0, 0, 0, 128));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor(120, 80, 20), 4));
    painter.drawRect(QRect(30, 30, 340, 240));
    painter.end();
    return savePng(frame, path);
}

std::unique_ptr<CSolidFillPattern> solid(const QColor& colour)
{
    auto fill = std::make_unique<CSolidFillPattern>();
    fill->setSolidColor(colour);
    return fill;
}

// Page pixels with the origin at the page centre.
void place(CPaintObj& object, float x, float y, float w, float h)
{
    object.m_rcPosition = FOLMakeRect(x, y, w, h);
    object.setBaseRect(object.m_rcPosition);
}

std::shared_ptr<CPaintPhoto> photo(const std::string& file, float x, float y, float w, float h, bool clipArt = false)
{
    auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(x, y, w, h));
    p->setPhotoFileName(file);
    p->m_nPaintImg = clipArt ? 1 : 0;
    p->m_bIsClipArt = clipArt;
    return p;
}

// The album's pictures lie in the application folder, which may be copied or moved: the
// album's files name them relative to it.
QString stored(const std::string& path)
{
    return QString::fromStdString(FOLFileNameRelativeToApplication(path));
}

// What the album's used-file lists hold of a page, as placing the objects by hand records
// it: photos as photos; clip-art, masks and frames as other files.
void recordUsedFiles(CAlbumManager& album, const FOLDocument& page)
{
    for (const std::shared_ptr<CPaintObj>& object : page.getObjects()) {
        if (auto* ph = dynamic_cast<const CPaintPhoto*>(object.get()); ph && !ph->getPhotoFileName().empty())
            album.addToFileList(stored(ph->getPhotoFileName()), !ph->m_bIsClipArt);
        if (const auto& frame = object->frameData(); frame && !frame->m_strFrameFileName.empty())
            album.addToFileList(stored(frame->m_strFrameFileName), false);
        if (const auto& alpha = object->alphaData()) {
            const std::string mask = alpha->getStringPropertyValue(PROP_ALPHA_MASK_FILE);
            if (!mask.empty())
                album.addToFileList(stored(mask), false);
        }
    }
}

// A page or template as saved, its pictures named relative to the application folder.
bool storeRelative(const std::filesystem::path& file, std::string& error)
{
    FOLLoadedPageFile page;
    QString why;
    const QString path = QString::fromStdString(file.string());
    if (FOLLoadPageFileXml(path, page, &why)) {
        for (const FOLPageFileReference& reference : FOLPageFileReferences(page.document))
            FOLSetElementText(reference.element, stored(FOLUnarchiver::textOf(reference.element).toStdString()).toStdString());
        if (FOLSavePageFileXml(page, path, &why))
            return true;
    }
    error = why.toStdString();
    return false;
}

std::shared_ptr<CPaintText> text(const std::string& string, float x, float y, float w, float h, float size)
{
    auto t = std::make_shared<CPaintText>();
    place(*t, x, y, w, h);
    t->setTextString(string);
    t->setFontName("DejaVu Sans");
    t->setFontStyle("Bold");
    t->m_fFontSize = size;
    return t;
}

std::shared_ptr<COutLineData> outline(int type, int size, const QColor& colour)
{
    auto o = std::make_shared<COutLineData>(type);
    o->m_iOutline = size;
    o->m_iOutlineOpacity = 100;
    o->m_enumFillType = FILL_TYPE_SOLID;
    o->setFillPattern(solid(colour));
    return o;
}

std::shared_ptr<CShadowData> shadow(int depth)
{
    auto s = std::make_shared<CShadowData>();
    s->setProperty(PROP_SHADOW_DIRECTION, 3);
    s->setProperty(PROP_SHADOW_DEPTH, depth);
    s->setProperty(PROP_SHADOW_OPACITY, 60);
    s->setProperty(PROP_SHADOW_SOFTNESS, 40);
    s->setProperty(PROP_SHADOW_COLOR, QColor(Qt::black));
    return s;
}

std::unique_ptr<FOLDocument> newPage(const QColor& left, const QColor* right)
{
    auto doc = std::make_unique<FOLDocument>();
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-kPageWidth / 2.0f, -kPageHeight / 2.0f, kPageWidth,
                                                             kPageHeight));
    canvas->setCanvasSize(FOLSize{float(kPageWidth), float(kPageHeight)});
    canvas->setDPI(kDPI);
    canvas->setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas->setPatternArgumentForFill(left);
    if (right) {
        auto shape = std::make_unique<CPaintShape>(FOLMakeRect(0, -kPageHeight / 2.0f, kPageWidth / 2.0f, kPageHeight),
                                                   true);
        shape->setFillPattern(solid(*right));
        shape->setFillType(FILL_TYPE_SOLID);
        canvas->setShapeObjRight(std::move(shape));
    }
    doc->setCanvasData(std::move(canvas));
    return doc;
}

// The spread: photos with a mask and with a frame, clip-art, text, a text block and a line.
std::unique_ptr<FOLDocument> spread(const Pictures& p)
{
    const QColor cream(250, 244, 230), sand(236, 224, 200);
    auto doc = newPage(cream, &sand);

    auto masked = photo(p.photo[0], -380, -250, 330, 250);
    auto alpha = std::make_shared<CAlphaData>();
    alpha->setProperty(PROP_ALPHA_MASK_FILE, p.mask);
    alpha->setProperty(PROP_ALPHA_SOFTNESS, 8);
    alpha->setProperty(PROP_ALPHA_FEATHER, 4);
    alpha->setProperty(PROP_ALPHA_OPACITY, 100);
    masked->setAlphaData(alpha);
    masked->setShadowData(shadow(10));
    doc->Add(masked, false);

    auto framed = photo(p.photo[1], 60, -240, 300, 225);
    auto frame = std::make_shared<CPaintFrameData>();
    frame->setProperty(PROP_FRAME_FILE, p.frame);
    framed->setPaintFrameData(frame);
    auto turn = std::make_shared<CRotationData>();
    turn->setProperty(PROP_ROTATION_ANGLE, 8);
    framed->setRotationData(turn);
    framed->m_bRotation = true;
    doc->Add(framed, false);

    auto clip = photo(p.clipArt[0], -330, 30, 150, 180, true);
    auto glow = std::make_shared<CGlowData>();
    glow->setProperty(PROP_OUTER_GLOW_COLOR, QColor(255, 200, 40));
    glow->setProperty(PROP_OUTER_GLOW_OPACITY, 100);
    glow->setProperty(PROP_OUTER_GLOW_SIZE, 12);
    glow->setProperty(PROP_OUTER_GLOW_SPREAD, 30);
    clip->setGlowData(glow);
    auto opacity = std::make_shared<CAlphaData>();
    opacity->setProperty(PROP_ALPHA_OPACITY, 80);
    clip->setAlphaData(opacity);
    doc->Add(clip, false);

    auto title = text("Summer", -370, 170, 340, 90, 18);
    title->setFillPattern(solid(QColor(30, 70, 140)));
    title->setOuterOutLineData(outline(3, 3, Qt::white));
    title->setShadowData(shadow(6));
    doc->Add(title, false);

    auto block = std::make_shared<CPaintMultiLineText>();
    place(*block, 80, 60, 300, 160);
    block->setTextString("A week by the sea.\nLong walks, late dinners\nand the quiet of the dunes.");
    block->setFontSize(20);
    block->setFontName("DejaVu Serif");
    block->setTextColor(QColor(60, 50, 40));
    doc->Add(block, false);

    auto line = std::make_shared<CPaintLine>();
    place(*line, 80, 240, 300, 2);
    line->setFillPattern(solid(QColor(150, 110, 60)));
    line->setFillType(FILL_TYPE_SOLID);
    line->setLineProperty(PROP_LINE_SIZE, 4);
    doc->Add(line, false);
    return doc;
}

// Blur, sharpen, skew, perspective and an inner glow.
std::unique_ptr<FOLDocument> effectsPage(const Pictures& p)
{
    auto doc = newPage(QColor(235, 240, 245), nullptr);
    const struct {
        int amount;
        float x, y;
    } blurs[] = {{-30, -380, -270}, {80, 20, -270}};
    for (const auto& b : blurs) {
        auto ph = photo(p.photo[0], b.x, b.y, 300, 200);
        auto blur = std::make_shared<CBlurSharpData>();
        blur->setProperty(PROP_BLUR_SHARP_AMOUNT, b.amount);
        ph->setBlurSharpData(blur);
        doc->Add(ph, false);
    }
    auto skewed = photo(p.photo[0], -380, 20, 300, 200);
    auto skew = std::make_shared<CSkewPerspective>();
    skew->setDeltaX(25);
    skewed->setSkewPerspective(skew);
    doc->Add(skewed, false);
    auto perspective = photo(p.photo[1], 20, 20, 300, 200);
    auto both = std::make_shared<CSkewPerspective>();
    both->setDeltaX(-20);
    both->setDeltaY(15);
    perspective->setSkewPerspective(both);
    auto glow = std::make_shared<CGlowData>();
    glow->setProperty(PROP_INNER_GLOW_COLOR, QColor(255, 255, 255));
    glow->setProperty(PROP_INNER_GLOW_OPACITY, 100);
    glow->setProperty(PROP_INNER_GLOW_SIZE, 14);
    glow->setProperty(PROP_INNER_GLOW_SPREAD, 20);
    perspective->setGlowData(glow);
    doc->Add(perspective, false);
    return doc;
}

// The three outline kinds on photos, and a clip-art's shadow.
std::unique_ptr<FOLDocument> outlinesPage(const Pictures& p)
{
    auto doc = newPage(QColor(245, 235, 240), nullptr);
    auto framedPhoto = photo(p.photo[1], -360, -250, 340, 240);
    framedPhoto->setInnerOutLineData(outline(2, 6, QColor(250, 250, 250)));
    doc->Add(framedPhoto, false);
    auto centred = photo(p.photo[2], 40, -250, 320, 240);
    centred->setCenterOutLineData(outline(1, 4, QColor(40, 40, 40)));
    doc->Add(centred, false);
    auto outer = photo(p.photo[0], -340, 40, 300, 200);
    outer->setOuterOutLineData(outline(3, 6, QColor(200, 40, 80)));
    doc->Add(outer, false);
    auto clip = photo(p.clipArt[1], 110, 50, 200, 210, true);
    clip->setShadowData(shadow(8));
    doc->Add(clip, false);
    return doc;
}

// Album creation's hold on the current page index, as the program's controller keeps it.
class CreationHost : public FOLAlbumCreationHost {
public:
    explicit CreationHost(CHeadlessApplicationContext& context) : m_context(context) {}
    void setCurrentPage(int index, bool isNew) override
    {
        m_context.setCurrentAlbumIndex(index);
        m_context.setNewPage(isNew);
    }

private:
    CHeadlessApplicationContext& m_context;
};

// The demo photo book chosen as the wizard chooses a product: its first cover and page
// count; the album made from it (folder, blank pages, album file) as Next makes one.
std::unique_ptr<CAlbumManager> createDemoBookAlbum(const std::filesystem::path& app, const QString& folder,
                                                   CHeadlessApplicationContext& context, std::string& error)
{
    ConfigAlbumData catalogue;
    UnarchiveXmlFile reader;
    const std::filesystem::path catalogueFile = app / "Config" / "software_config.xml";
    if (!reader.unarchiveSoftwareConfigFile(catalogueFile, catalogue)) {
        error = catalogueFile.string() + ": " + reader.errors().join(QStringLiteral("; ")).toStdString();
        return nullptr;
    }
    const QVariantMap products = catalogue.getProductCatDictionary();
    const auto category = FOLFindCategory(products, QString::fromLatin1(kDemoBookCategory));
    const QString categoryKey = category ? QStringLiteral("Product_Category%1").arg(category->tag) : QString();
    std::shared_ptr<CConfig> config;
    for (const QVariant& entry : catalogue.getConfigDictionary().value(categoryKey).toMap())
        if (auto c = getConfigObjectFromDic(entry.toMap()); c && c->GetIndexConfig() == kDemoBookConfig)
            config = c;
    if (!config) {
        error = catalogueFile.string() + ": no demo photo book (configuration " + std::to_string(kDemoBookConfig) +
                " of \"" + kDemoBookCategory + "\")";
        return nullptr;
    }
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    chosen.SetConfigObj(config.get());
    chosen.SetIndexOfCoverType(0);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.SetIndexOfPageQty(0);
    const auto record = getProductCategoryFromDic(products.value(categoryKey).toMap());
    chosen.setSelectedProductCat(record.get());
    chosen.SetNoOfPages(kDemoBookPages);
    const auto page = chosen.getSelectedPageObject();
    const auto cover = chosen.getSelectedCoverObject();
    if (!page || !cover) {
        error = catalogueFile.string() + ": the demo photo book has no page or cover";
        return nullptr;
    }
    FOLNewAlbumSpec spec;
    spec.pageWidth = QString::number(page->getPageWidth());
    spec.pageHeight = QString::number(page->getPageHeight());
    spec.dpi = QString::number(page->getDPI());
    spec.unit = QString::number(page->getUnit());
    spec.coverWidth = QString::number(cover->getPageWidth());
    spec.coverHeight = QString::number(cover->getPageHeight());
    const FOLRepresentation representation = FOLAlbumRepresentation(config->GetAlbumReprestation());
    spec.firstPage = representation.firstPage;
    spec.panoramic = representation.panoramic;
    spec.pageCount = kDemoBookPages;
    // The lab binds this book into a parent album, as the wizard finds when Next is pressed.
    spec.hasParentAlbums = FOLHasParentAlbum(products, catalogue.getConfigDictionary(), config->GetIndexConfig(),
                                             cover->getIndex());
    CreationHost host(context);
    FOLNewAlbumResult made = FOLCreateNewAlbum(spec, chosen, folder, QStringLiteral("Demo"), true, host);
    if (!made.album) {
        error = made.error.toStdString();
        return nullptr;
    }
    if (made.album->getNoOfAlbumPages() != kDemoBookPages || made.basePage.width != kPageWidth ||
        made.basePage.height != kPageHeight) {
        error = "the demo photo book does not give three pages of 800 x 600 pixels";
        return nullptr;
    }
    return std::move(made.album);
}

// The demo lab's page templates beside the album, written in template mode as the template
// panel's favourites are: "Templates/<title>/<category>/<name>.xtp", each a page with photo
// places showing the demo photos, a title shape and a background. One category is kept
// behind an "@" folder, as labs hide categories, and one template has a bare placeholder.
bool writeTemplates(const std::filesystem::path& app, const Pictures& p, CHeadlessApplicationContext& context)
{
    struct Template {
        const char* folder;
        const char* name;
        int places;
        QColor background;
        bool placeholder;
    };
    const Template templates[] = {
        {"Travel/Holiday", "Two photos", 2, QColor(225, 240, 250), false},
        {"Travel/Holiday", "Three photos", 3, QColor(250, 240, 220), false},
        {"Travel/@Classic", "One photo", 1, QColor(240, 235, 245), false},
        {"Family/Portraits", "Four photos", 4, QColor(235, 245, 230), true},
        {"Family/Portraits", "Two portraits", 2, QColor(250, 230, 230), false},
    };
    std::error_code ec;
    for (const char* title : {"Travel", "Family"})
        std::filesystem::remove_all(app / "Templates" / title, ec);
    std::filesystem::create_directories(app / "Templates" / "Favorites" / "My Favorites");
    context.setTemplateMode(true);
    for (const Template& t : templates) {
        const std::filesystem::path folder = app / "Templates" / t.folder;
        std::filesystem::create_directories(folder);
        auto page = newPage(t.background, nullptr);
        auto heading = std::make_shared<CPaintShape>(FOLMakeRect(-300, -280, 600, 40), false);
        heading->setFillPattern(solid(t.background.darker(140)));
        heading->setFillType(FILL_TYPE_SOLID);
        page->Add(heading, false);
        const float width = 720.0f / t.places;
        for (int i = 0; i < t.places; ++i)
            page->Add(photo(p.photo[i % 3], -360 + i * width + 10, -200, width - 20, 420), false);
        if (t.placeholder)
            page->Add(photo("XXX", -100, 230, 200, 50), false);
        std::string error;
        const std::filesystem::path file = folder / (std::string(t.name) + ".xtp");
        if (!page->saveTemplateCopy(file.string(), error) || !storeRelative(file, error)) {
            std::fprintf(stderr, "make_demo_album: %s\n", error.c_str());
            return false;
        }
    }
    context.setTemplateMode(false);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: make_demo_album <album folder> <photo> <photo> <photo> <clip-art> <clip-art>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The album lies in the application folder, whose string table names its pages.
    FOLSetApplicationFolder(std::filesystem::absolute(folder).parent_path());
    Pictures p;
    for (int i = 0; i < 3; ++i)
        p.photo[i] = std::filesystem::absolute(argv[2 + i]).string();
    p.clipArt[0] = std::filesystem::absolute(argv[5]).string();
    p.clipArt[1] = std::filesystem::absolute(argv[6]).string();
    // The tool's own profile lives apart from the album, which ships without it.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        std::fprintf(stderr, "make_demo_album: no working folder could be made\n");
        return 1;
    }
    CHeadlessApplicationContext::Options options;
    options.profileFolder = profile.path().toStdString();
    CHeadlessApplicationContext context(options);
    CApplicationContext::setShared(&context);
    // The pages' previews are drawn as the program draws them: with their masks, frames and
    // effects, not the bare photos.
    FOLInstallDefaultEffectRenderers();

    std::filesystem::create_directories(folder / "Demo");
    p.mask = (std::filesystem::absolute(folder) / "Oval mask.png").string();
    p.frame = (std::filesystem::absolute(folder) / "Gold frame.png").string();
    if (!writeMask(p.mask) || !writeFrame(p.frame)) {
        std::fprintf(stderr, "make_demo_album: the mask or frame picture could not be written\n");
        return 1;
    }

    std::string error;
    const std::unique_ptr<CAlbumManager> made =
        createDemoBookAlbum(std::filesystem::absolute(folder).parent_path(),
                            QString::fromStdString(std::filesystem::absolute(folder).string()), context, error);
    if (!made) {
        std::fprintf(stderr, "make_demo_album: %s\n", error.c_str());
        return 1;
    }
    CAlbumManager& album = *made;
    // The pages' content replaces the blank pages the product gave.
    const std::unique_ptr<FOLDocument> pages[] = {spread(p), effectsPage(p), outlinesPage(p)};
    int pageIndex = 0;
    int photos = 0;
    for (const auto& page : pages) {
        album.setNoOfPhotosAt(pageIndex, page->getNoOfPhotos());
        photos += page->getNoOfPhotos();
        recordUsedFiles(album, *page);
        const QString path = album.getPagePath(pageIndex, QStringLiteral(".xpg"));
        // Saved as the program saves a page, with its preview, so that the open-album window
        // and the storyboard show the demo pages.
        if (!page->saveDocument(path.toStdString(), error) || !storeRelative(path.toStdString(), error)) {
            std::fprintf(stderr, "make_demo_album: %s\n", error.c_str());
            return 1;
        }
        ++pageIndex;
    }
    album.setNoOfPhotos(photos);
    if (!FOLArchiver().archiveAlbum(album)) {
        std::fprintf(stderr, "make_demo_album: the album file could not be written\n");
        return 1;
    }
    if (!writeTemplates(std::filesystem::absolute(folder).parent_path(), p, context))
        return 1;
    CApplicationContext::setShared(nullptr);
    std::printf("%s\n", album.get_LBM_FilePath().toStdString().c_str());
    return 0;
}
