/*
 * Takes a snapshot of a page's placing fields, object by object, and of its background, and
 * compares two snapshots field by field. PageState::of copies the texts and rectangles out of the
 * page, so a snapshot taken before a change still holds the old values when a second one is taken
 * after the undo.
 */
#pragma once
// What a page is, field by field: its objects with the fields placing changes and its
// background, for comparing a page after undo with the page as opened.
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLDocument.h"
#include "PaintPropertyId.h"

#include <string>
#include <tuple>
#include <vector>

struct ObjectFields {
    // Compared as an address: an object replaced by an identical copy makes the two states differ.
    const CPaintObj* object = nullptr;
    FOLRect position, base, window;
    std::string mask, frame, file;
    int kind = -1;
    bool setAsBG = false;
    FOLSize pictureSize;

    bool operator==(const ObjectFields& o) const
    {
        return std::tie(object, position, base, window, mask, frame, file, kind, setAsBG, pictureSize) ==
               std::tie(o.object, o.position, o.base, o.window, o.mask, o.frame, o.file, o.kind, o.setAsBG,
                        o.pictureSize);
    }
};

struct PageState {
    std::vector<ObjectFields> objects;
    int fill = -1, rightFill = -1;
    std::string texture;
    bool split = false;

    static PageState of(const FOLDocument& page)
    {
        PageState s;
        for (const auto& o : page.getObjects()) {
            ObjectFields f;
            f.object = o.get();
            f.position = o->m_rcPosition;
            f.base = o->m_rcBaseRect;
            f.window = o->m_rcShapeRect;
            f.mask = o->getStringPropertyValue(PROP_ALPHA_MASK_FILE);
            f.frame = o->getStringPropertyValue(PROP_FRAME_FILE);
            // Objects that are no CPaintPhoto keep the defaults, kind -1 and an empty file name.
            if (const auto* p = dynamic_cast<const CPaintPhoto*>(o.get())) {
                f.file = p->getPhotoFileName();
                f.kind = p->m_nPaintImg;
                f.setAsBG = p->m_bSetAsBG;
                f.pictureSize = p->m_structImgInfo.m_nImageSize;
            }
            s.objects.push_back(f);
        }
        // Without canvas data both fill types stay -1 and the texture stays empty.
        if (const CCanvasData* canvas = page.getCanvasData()) {
            s.fill = canvas->getFillTypeOf(-1);
            s.rightFill = canvas->getFillTypeOf(1);
            s.texture = canvas->getTextureFillFileName();
            s.split = canvas->getShapeObjRight() != nullptr;
        }
        return s;
    }
    bool operator==(const PageState& o) const
    {
        // The object lists compare in order, so the same objects listed in another order count as
        // a change.
        return std::tie(objects, fill, rightFill, texture, split) ==
               std::tie(o.objects, o.fill, o.rightFill, o.texture, o.split);
    }
};
