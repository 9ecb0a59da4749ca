// The drawing order of the first selected object: to the front, to the back, one step
// forward or backward, each one undo step.
#include "FOLDrawView.h"

#include "CZOrderActions.h"
#include "FOLMac_Edtr_Alert.h"

namespace {

// The four steps differ in two ways: which end of the object list they aim for, and whether
// changeOrder builds a CMoveStepsAction for the whole way or a CMoveOneStepAction for one place.
enum class Move { ToFront, ToBack, Forward, Backward };

// Works on the first selected object alone, however many are selected. An object already at the
// end it is sent to gives an alert and no action, so the history gets no empty step.
void changeOrder(FOLDrawView& view, Move move)
{
    FOLDocument* document = view.folDocument();
    if (!document || view.selection().empty())
        return;
    CPaintObj* object = view.selection().front();
    const FOLObjectList& objects = document->getObjects();
    const bool frontward = move == Move::ToFront || move == Move::Forward;
    // The list runs from back to front. With A, B, C in it, the frontward moves compare the object
    // with C and the backward ones with A.
    const CPaintObj* end = objects.empty() ? nullptr : (frontward ? objects.back() : objects.front()).get();
    if (object == end) {
        const char* key = move == Move::ToFront  ? "IDS_FRONT_MSG"
                          : move == Move::ToBack ? "IDS_BACK_MSG"
                          : move == Move::Forward ? "IDS_FORWARD_MSG"
                                                  : "IDS_BACKWARD_MSG";
        FOLMac_Edtr_Alert::run(&view, FOLMac_Edtr_Alert::text(QString::fromLatin1(key)),
                               {QStringLiteral("OK"), QString(), QString()}, QStringLiteral("Error"),
                               FOLMac_Edtr_Alert::Style::Critical);
        return;
    }
    const std::shared_ptr<CPaintObj> shared = view.sharedObject(object);
    if (!shared)
        return;
    CPageAction* action = nullptr;
    if (move == Move::ToFront || move == Move::ToBack) {
        const std::shared_ptr<CPaintObj> neighbour =
            view.sharedObject(document->findObjectAfter(object, unsigned(objects.size())));
        action = new CMoveStepsAction(&view, 33023, move == Move::ToFront, neighbour, shared);
    } else {
        action = new CMoveOneStepAction(&view, 33023, move == Move::Forward, shared);
    }
    // Do comes before setLastAction, and Finish last, the same order the canvas's delete and guide
    // actions keep.
    action->Do();
    view.setLastAction(action);
    action->Finish();
    view.onUpdate(0, nullptr);
}

} // namespace

void FOLDrawView::onObjectMoveToFront() { changeOrder(*this, Move::ToFront); }
void FOLDrawView::onObjectMoveToBack() { changeOrder(*this, Move::ToBack); }
void FOLDrawView::onObjectMoveForward() { changeOrder(*this, Move::Forward); }
void FOLDrawView::onObjectMoveBack() { changeOrder(*this, Move::Backward); }
