#pragma once
// Page > Import Pages as the user answers it: the open-album dialog on the demo album, one of
// its pages chosen and the dialog's own OK.
#include "support/WholeProgram.h"

#include "CDlgOpenAlbum.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace AppTestSupport {

// The demo album's page shown as thumbnail `thumbnail`, imported with or without its photos,
// appended or inserted after the page in front.
inline void importDemoPage(FOLController& controller, FoliantoSession& session, int thumbnail, bool withPhotos,
                           bool insert)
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
        dialog->m_btnInsert->setChecked(insert);
        dialog->m_btnWithPhoto->setChecked(withPhotos);
        dialog->m_ctrl->deSelectAll();
        dialog->m_ctrl->selectItem(thumbnail, thumbnail, false);
        dialog->btnOK->click();
        if (dialog->isVisible())
            dialog->onDlgopenlbmBtnCancel();
    });
    ASSERT_TRUE(chooseFromMenuBar(controller, "importPages:"));
    ASSERT_TRUE(shown);
}

} // namespace AppTestSupport
