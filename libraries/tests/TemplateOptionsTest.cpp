// The fill dialog's gradient modes as the template windows exchange them.
#include "FOLTemplateController.h"

#include <gtest/gtest.h>

TEST(TemplateFill, GradientModesBothWays)
{
    struct Case {
        int mode;
        int brush, linear;
        bool setsBrush;
    } opening[] = {
        {9001, 4, 1, true}, {9002, 4, 0, true}, {9003, 4, 2, true},
        {9004, 4, 3, true}, {9005, 3, 4, true}, {9006, 3, 5, true},
        {9008, 1, 0, false},  // any other mode: linear 0, the brush type left to the dialog
    };
    for (const Case& c : opening) {
        const FOLBackgroundFill fill = FOLBackgroundFill::forGradientMode(c.mode);
        EXPECT_EQ(fill.setBrushType, c.setsBrush) << c.mode;
        EXPECT_EQ(fill.linearMode, c.linear) << c.mode;
        if (c.setsBrush)
            EXPECT_EQ(fill.brushType, c.brush) << c.mode;
    }

    struct Result {
        int brush, linear;
        bool toCenter;
        int mode;
    } results[] = {
        {4, 0, false, 9002},  // linear direction 0 is 9002, not 9001
        {4, 1, false, 9001}, {4, 2, false, 9003}, {4, 3, false, 9004}, {4, 7, false, 9004},
        {3, 0, false, 9005}, {3, 0, true, 9006},  // radial towards the centre
    };
    for (const Result& r : results) {
        FOLBackgroundFill fill;
        fill.brushType = r.brush;
        fill.linearMode = r.linear;
        fill.toCenter = r.toCenter;
        EXPECT_EQ(FOLBackgroundFill::gradientModeOf(fill), r.mode) << r.brush << " " << r.linear << " " << r.toCenter;
    }
    // The dialog's defaults: white to red, solid.
    const FOLBackgroundFill defaults;
    EXPECT_EQ(defaults.brushType, 1);
    EXPECT_EQ(defaults.start, QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(defaults.end, QColor::fromRgbF(1, 0, 0, 1));
}
