/*
 * Checks that copying a template shares its data pointer, and that looking up a name ignores case,
 * wants the whole name and stops at the first match.
 */
#include "framework/ControlTemplate.h"

#include <gtest/gtest.h>

#include "framework/ControlData.h"

namespace {

TEST(ControlTemplateTest, ACopySharesTheData) {
    ControlData data;
    ControlTemplate control;
    control.type = 8;
    control.name = "Path";
    control.data = &data;
    const ControlTemplate copy = control;
    EXPECT_EQ(copy.data, &data);
    EXPECT_EQ(copy.name, "Path");
    EXPECT_EQ(copy.type, 8u);
}

TEST(ControlTemplateTest, FindTakesTheFirstOfTheNameInAnyCase) {
    ControlTemplateList list;
    ControlTemplate control;
    for (const char* name : {"Back", "Next", "NEXT"}) {
        control.name = name;
        list.Add(control);
    }
    EXPECT_EQ(list.GetCount(), 3u);
    // "Next" and "NEXT" both match, so index 1 shows that the earlier one wins.
    EXPECT_EQ(list.Find("next"), &list[1]);
    EXPECT_EQ(list.Find("BACK"), &list[0]);
    EXPECT_EQ(list.Find("Nex"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);
}

}  // namespace
