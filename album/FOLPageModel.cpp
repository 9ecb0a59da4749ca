#include "FOLPageModel.h"

#include "CPaintText.h"

#include <algorithm>

namespace {

// A text is laid out at the resolution of the page it lies on, however it got there (read,
// pasted, from a template, cloned), so that a point is a point on every page.
void takeResolutionOf(CPaintObj& object, const CCanvasData* canvas)
{
    if (object.objectKind() == PaintObjectKind::Text && canvas && canvas->getDPI() > 0)
        static_cast<CPaintText&>(object).setPageDPI(canvas->getDPI());
}

} // namespace

void FOLPageModel::setObjects(FOLObjectList objects)
{
    m_objects = std::move(objects);
    takePageResolution();
}

void FOLPageModel::takePageResolution()
{
    for (const std::shared_ptr<CPaintObj>& object : m_objects)
        if (object)
            takeResolutionOf(*object, m_pCanvasData.get());
}

void FOLPageModel::Add(std::shared_ptr<CPaintObj> object, bool p_blShouldAddHead)
{
    if (!object)
        return;
    takeResolutionOf(*object, m_pCanvasData.get());
    if (p_blShouldAddHead)
        m_objects.insert(m_objects.begin(), std::move(object));
    else
        m_objects.push_back(std::move(object));
}

void FOLPageModel::Add(std::shared_ptr<CPaintObj> object, const CPaintObj* pAfter)
{
    if (!object)
        return;
    takeResolutionOf(*object, m_pCanvasData.get());
    // A reference that is not on this page must not pick an index out of the list.
    const int at = pAfter ? indexOf(pAfter) : -1;
    if (at < 0)
        m_objects.push_back(std::move(object));
    else
        m_objects.insert(m_objects.begin() + at, std::move(object));
}

int FOLPageModel::indexOf(const CPaintObj* object) const
{
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [object](const std::shared_ptr<CPaintObj>& o) { return o.get() == object; });
    return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}
