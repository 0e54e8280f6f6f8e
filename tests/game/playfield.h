// A fresh playfield for the object tests: program-start arrays, the game's
// direction tables and the bases as a game starts them.
#pragma once

#include "functions.h"
#include "support.h"

#include <gtest/gtest.h>

class Playfield : public ::testing::Test {
  protected:
    int sin[ANGLES], cos[ANGLES];
    void SetUp() override {
        support::resetworld();
        setangles(sin, cos);
        initbases();
    }
};
