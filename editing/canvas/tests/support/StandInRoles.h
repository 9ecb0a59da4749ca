/*
 * Replaces the windows around the page window with small recorders that a test can fill and read.
 * StandInWindows owns the recorders and registers them as roles; CanvasWithStandIns hands it to
 * the running controller once the album is open. Data goes both ways: tests set file lists and
 * modes that the program asks for, and find key presses, button states and marks afterwards.
 */
#pragma once
// Stand-ins for the windows beside the page window (toolbar, gallery, storyboard), which
// record what the canvas and the controller ask of them.
#include "FOLController.h"
#include "FOLWindowRoles.h"
#include "support/CanvasFixture.h"

#include <QColor>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

struct StandInToolbar : FOLToolbarRole {
    bool viewModeSelected() const override { return false; }
    // A button that was never set counts as off; the check comes first because at() throws for a
    // missing key.
    bool buttonState(FOLToolbarButton b) const override { return states.count(b) && states.at(b); }
    void setButtonState(FOLToolbarButton b, bool on) override { states[b] = on; }
    void switchOnToDualPageMode() override {}
    std::map<FOLToolbarButton, bool> states;
};

struct StandInGallery : FOLGalleryRole {
    bool performKeyEquivalent(int code, unsigned long flags) override
    {
        keys.emplace_back(code, flags);
        return true;
    }
    // Counts the small list even while the big one is shown, so five big files beside four small
    // ones get four marks.
    int itemCount() const override { return int(files.size()); }
    QString itemText(bool big, int index) const override { return (big ? bigFiles : files).value(index); }
    void setBorderColor(bool big, int index, const QColor& colour, unsigned size) override
    {
        (big ? bigMarks : marks)[index] = {colour, size};
    }
    std::vector<std::pair<int, unsigned long>> keys;
    QStringList files, bigFiles;
    std::map<int, std::pair<QColor, unsigned>> marks, bigMarks;
};

struct StandInStoryBoard : FOLStoryBoardRole {
    bool performKeyEquivalent(int code, unsigned long flags) override
    {
        keys.emplace_back(code, flags);
        return true;
    }
    std::vector<std::pair<int, unsigned long>> keys;
};

struct StandInLibraryPanels : FOLLibraryPanelsRole {
    void setBigGalleryButtonEnabled(bool) override {}
    void setDualPageIndex(int) override {}
    void refreshStoryBoard() override {}
    void setSmallTemplateMode() override {}
    int viewMode() const override { return mode; }
    void showBigGallery(bool) override {}
    void showBigTemplate(bool) override {}
    int mode = 0;
};

// The controller's windows: nothing but the roles.
struct StandInWindows : FOLControllerWindows {
    // The roles receive the addresses of this object's own members, so it has to stay where it was
    // built and must not be copied.
    StandInWindows()
    {
        roles.setToolbar(&toolbar);
        roles.setGallery(&gallery);
        roles.setStoryBoard(&storyBoard);
        roles.setLibraryPanels(&panels);
    }
    FOLWindowRoles* windowRoles() override { return &roles; }
    FOLWindowRoles roles;
    StandInToolbar toolbar;
    StandInGallery gallery;
    StandInStoryBoard storyBoard;
    StandInLibraryPanels panels;
};

// The demo album's page window with the stand-ins beside it, its canvas active.
class CanvasWithStandIns : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp, so without this check
        // the code would go on with a missing window.
        if (HasFatalFailure())
            return;
        m_controller->setWindows(&m_windows);
        view().onActivateView(true);
    }
    void TearDown() override
    {
        m_controller->setWindows(nullptr);
        Canvas::TearDown();
    }
    StandInWindows m_windows;
};
