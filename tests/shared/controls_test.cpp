// The controls table every machine reads its keys, pads and help from.
#include "controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The roles are numbers into the table: each row must be its role's.
TEST(ControlsTable, EachRowIsItsRolesAndEachNameOnce) {
    std::set<std::string> names;
    for (int r = 0; r < ROLES; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(CONTROLS[r].role, r);
        ASSERT_NE(CONTROLS[r].name, nullptr);
        EXPECT_TRUE(names.insert(CONTROLS[r].name).second) << CONTROLS[r].name;
        EXPECT_EQ(findrole(CONTROLS[r].name), r);
    }
    EXPECT_EQ(CONTROLS[ROLE_LEAVE].buttons, EXITCHORD);
    EXPECT_EQ(CONTROLS[ROLE_L].buttons | CONTROLS[ROLE_R].buttons, EXITCHORD);
    EXPECT_EQ(findrole("nothing"), -1);
}

} // namespace
