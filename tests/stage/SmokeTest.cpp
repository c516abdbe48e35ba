/*
 * Plays five stages with perfect taps for up to 200 seconds each and prints how every run went,
 * for reading and without asserting.
 */
#include <gtest/gtest.h>

#include "stage/PlayerUnit.h"
#include "tests/support/StageFixture.h"

TEST(StageSmoke, EveryModeEnds) {
    for (int stage : {1, 4, 6, 9, 15}) {
        StageFixture f({.stage = stage, .seed = 3});
        f.PressStart();
        bool ended = f.PlayPerfect(200.f);
        std::printf("stage %d mode %d ended %d success %d floor %d t %.2f\n", stage, (int)f.mode(), ended,
                    f.Outcome().isSuccess, f.player() ? f.player()->CurrFloor : -1, f.Outcome().playingTime);
    }
}
