#include "FOLDocument.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CPaintShape.h"
#include "CxFile.h"

namespace {

// A texture fill whose texture file is not named cannot be drawn without its cache: the
// shape takes a plain colour, which the user's next shape starts from too.
bool plainFillForTextureWithoutFile(CPaintShape* shape, const QColor& colour)
{
    if (!shape || shape->getFillType() != FILL_TYPE_TEXTURE || !shape->getStringPropertyValue(PROP_TEXTURE_FILE).empty())
        return false;
    shape->setPatternTypeForFill(FILL_TYPE_SOLID);
    shape->setPatternArgumentForFill(colour);
    shape->setProperty(PROP_ALPHA_OPACITY, 100);
    shape->m_bValueChanged = true;
    if (CApplicationContext* context = CApplicationContext::shared()) {
        context->setPrefrenceInfo("PrevFillModeForSHAPES", FILL_TYPE_SOLID);
        context->setPrefrenceInfo("PrevSoildColorForSHAPES", colour);
    }
    return true;
}

} // namespace

bool FOLDocument::readWriteImageDataInDocFile1(const QString& path, bool blstore, std::string* error)
{
    CCanvasData* canvas = getCanvasData();
    if (blstore || getDocVersion() == -111 || !canvas)
        return true;
    CxIOFile file;
    if (!file.Open(path.toUtf8().constData(), "rb")) {
        const QColor white(255, 255, 255), black(0, 0, 0);
        plainFillForTextureWithoutFile(canvas->getShapeObj(), white);
        plainFillForTextureWithoutFile(canvas->getShapeObjRight(), white);
        for (const auto& object : getObjects())
            if (object->objectKind() == PaintObjectKind::Shape)
                plainFillForTextureWithoutFile(static_cast<CPaintShape*>(object.get()), black);
        return true;
    }
    // Records follow one another; a damaged one stops the reading, and each object whose
    // record was not read keeps what it had.
    bool whole = canvas->readWritePageImageData(file, false);
    for (size_t i = 0; whole && i < getObjects().size(); ++i)
        whole = getObjects()[i]->readWriteImageData(file, false);
    if (!whole && error)
        *error = "The image data file \"" + path.toStdString() + "\" is damaged; the page's pictures are drawn anew.";
    return whole;
}
