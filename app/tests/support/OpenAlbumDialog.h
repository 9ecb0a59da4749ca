#pragma once
// The open-album dialog as the user answers it (File > Open, Page > Import Pages): on the demo
// album, one item chosen and the dialog's own OK.
#include "support/WholeProgram.h"

#include "CDlgOpenAlbum.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace AppTestSupport {

// The open-album dialog, opened by the menu command `selector`, answered with its own OK on
// the demo album's item `item`; `setUp` sets the dialog's other choices first.
inline void answerDemoAlbumDialog(FOLController& controller, FoliantoSession& session, const char* selector, int item,
                                  const std::function<void(CDlgOpenAlbum&)>& setUp = {})
{
    chooseDemoAlbumNext(controller, session);
    if (::testing::Test::HasFatalFailure())
        return;
    CDlgOpenAlbum* dialog = CDlgOpenAlbum::sharedDlgOpenAlbum();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = dialog->isVisible();
        if (!shown)
            return;
        if (setUp)
            setUp(*dialog);
        dialog->m_ctrl->deSelectAll();
        dialog->m_ctrl->selectItem(item, item, false);
        dialog->btnOK->click();
        if (dialog->isVisible())
            dialog->onDlgopenlbmBtnCancel();
    });
    ASSERT_TRUE(chooseFromMenuBar(controller, selector));
    ASSERT_TRUE(shown);
}

// The demo album's page shown as thumbnail `thumbnail`, imported with or without its photos,
// appended or inserted after the page in front.
inline void importDemoPage(FOLController& controller, FoliantoSession& session, int thumbnail, bool withPhotos,
                           bool insert)
{
    answerDemoAlbumDialog(controller, session, "importPages:", thumbnail, [&](CDlgOpenAlbum& dialog) {
        dialog.m_btnInsert->setChecked(insert);
        dialog.m_btnWithPhoto->setChecked(withPhotos);
    });
}

} // namespace AppTestSupport
