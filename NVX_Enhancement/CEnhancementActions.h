#pragma once
#include "CMAction.h"
#include "FOLGeometry.h"

#include <memory>
#include <vector>

class CDrawObj;
class CEnhancementCanvas;
class FOLMacEnhancementDocument;

// Command ids of the enhancement editor's undo actions.
enum EnhancementActionId : unsigned int {
    kActionAdd = 101,
    kActionDelete = 10001,
    kActionEdit = 10002,
    kActionMove = 10003,
    kActionSize = 10004,
    kActionClone = 10202,
};

// The base of the editor's actions: the canvas they were made on, and the document
// (the canvas's document) they change.
class CEnhancementAction : public CMAction {
public:
    CEnhancementAction(CEnhancementCanvas* canvas, unsigned int commandId);
    // The editor's actions enter the history directly: the creator completes the canvas's
    // pending action itself.
    void Do() override;

protected:
    CEnhancementCanvas* canvas() const { return m_pCanvas; }
    FOLMacEnhancementDocument* document() const;
    CEnhancementCanvas* m_pCanvas;
};

// A live object as an action sees it: used only while the object exists.
struct CObjRef {
    CDrawObj* object = nullptr;
    std::weak_ptr<void> alive;
    CObjRef() = default;
    explicit CObjRef(CDrawObj* o);
    CDrawObj* get() const { return alive.expired() ? nullptr : object; }
};

// A shape added by a tool. Owns the shape while it is out of the document.
class CAddAction : public CEnhancementAction {
public:
    CAddAction(CEnhancementCanvas* canvas, unsigned int commandId, std::unique_ptr<CDrawObj> object);
    void Do() override;
    void PerformOperation();
    void Undo() override;
    void Redo() override;
    CDrawObj* object() const { return m_pObject; }
    bool inDocument() const { return m_bInDocument; }

private:
    CDrawObj* m_pObject;
    std::unique_ptr<CDrawObj> m_owned; // while out of the document
    bool m_bInDocument = false;
};

// The selection moved: each object's position before, swapped back and forth.
class CMoveAction : public CEnhancementAction {
public:
    CMoveAction(CEnhancementCanvas* canvas, unsigned int commandId, const std::vector<CDrawObj*>& objects);
    void Do() override;
    void PerformOperation(bool flag = false);
    void Undo() override;
    void Redo() override;

private:
    std::vector<CObjRef> m_objects;
    std::vector<FOLRect> m_rects;
};

// One handle dragged: the handle and where it was, swapped back and forth.
class CSizeAction : public CEnhancementAction {
public:
    CSizeAction(CEnhancementCanvas* canvas, unsigned int commandId, int nHandle, const FOLPoint& point,
                CDrawObj* object);
    void Do() override;
    void Undo() override;
    void Redo() override;
    int handle() const { return m_nHandle; }
    FOLPoint point() const { return m_point; }

private:
    void swap();
    CObjRef m_object;
    int m_nHandle;
    FOLPoint m_point;
};

// A change of an object's settings: copies before (at creation) and after (at Do).
class CEditAction : public CEnhancementAction {
public:
    CEditAction(CEnhancementCanvas* canvas, unsigned int commandId, CDrawObj* object);
    ~CEditAction() override;
    void Do() override;
    void Undo() override;
    void Redo() override;
    CDrawObj* getOldData() const { return m_object.get(); }

private:
    void selectEdited(CDrawObj* object);

    CObjRef m_object;
    std::unique_ptr<CDrawObj> m_before;
    std::unique_ptr<CDrawObj> m_after;
};

// Objects deleted from the document, kept (owned) with their indexes until undone.
class CDeleteAction : public CEnhancementAction {
public:
    CDeleteAction(CEnhancementCanvas* canvas, unsigned int commandId, const std::vector<CDrawObj*>& objects);
    ~CDeleteAction() override;
    void Do() override;
    void PerformOperation();
    void Undo() override;
    void Redo() override;

private:
    std::vector<CDrawObj*> m_objects;        // ascending by index
    std::vector<long> m_indexes;
    std::vector<std::unique_ptr<CDrawObj>> m_owned; // parallel to m_objects while deleted
    bool m_bDeleted = false;
};

// The object's index in the list by identity, 0 when it is not there.
long GetObjectPosition(const std::vector<CDrawObj*>& list, const CDrawObj* object);
