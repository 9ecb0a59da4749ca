#pragma once

// Which panels the window arrangement shows and whether full-screen mode is on. The
// application controller owns the one set; the window layout reads and writes it.
struct FOLLayoutFlags {
    // The panels the normal arrangement shows.
    bool m_bIsStoryboardVisible = true;
    bool m_bIsTemplateVisible = true;
    bool m_bIsGalleryVisible = true;
    bool m_bIsEffectsBoxVisible = false;
    bool m_bIsBigGalleryVisible = false;
    bool m_bIsBigTemplateVisible = false;
    // The panels on screen when full-screen mode began.
    bool tm_bIsStoryboardVisible = false;
    bool tm_bIsTemplateVisible = false;
    bool tm_bIsGalleryVisible = false;
    bool tm_bIsBigGalleryVisible = false;
    bool tm_bIsBigTemplateVisible = false;
    // The effects box was open when full screen put it away, and the user has not shown or
    // closed it since: it comes back when full screen ends.
    bool tm_bIsEffectsBoxVisible = false;
    bool m_bFullScreenMode = false;
};
