// A program that links the image layer and nothing of the page objects: every member the
// layer declares must be defined in it. The build also links every object of the library
// into this program (see CMakeLists.txt), so a reference out of the layer fails the link.
#include "CCommonInterface.h"

#include <gtest/gtest.h>

namespace {

// Keeps a reference to a function that the optimiser cannot drop.
template <class T>
void keep(T function)
{
    static volatile T kept;
    kept = function;
}

} // namespace

TEST(ImageLayerAlone, EveryCommonInterfaceMemberIsDefined)
{
    keep(&CCommonInterface::PersistRatio);
    keep(&CCommonInterface::ResizePhoto);
    keep(&CCommonInterface::GetThumbnailImage);
    keep(&CCommonInterface::__resample_fast);
    keep(&CCommonInterface::InvalArea);
    keep(&CCommonInterface::InvalRect);
    keep(&CCommonInterface::GetLMCPassword);
    keep(&CCommonInterface::Get_H_Dummy_Path);
    keep(&CCommonInterface::Get_V_Dummy_Path);
    keep(&CCommonInterface::IsTemplateMode);
    keep(&CCommonInterface::GetModeChangeFlag);
    keep(&CCommonInterface::IsProportionChecked);
    keep(static_cast<bool (CCommonInterface::*)(const std::string&, std::string*) const>(
        &CCommonInterface::GetPrefrenceInfo));
    keep(static_cast<bool (CCommonInterface::*)(const std::string&, unsigned long*) const>(
        &CCommonInterface::GetPrefrenceInfo));
    keep(&CCommonInterface::SetPrefrenceInfo);
    keep(&CCommonInterface::ImageOriginFor);
    keep(&g_CommonInterface);
    EXPECT_FALSE(g_CommonInterface().IsTemplateMode());
}
