/*
 * Sets up a planet list and the global probe for each scene in a table, then compares the whole
 * sentence from fielddescription() with the words written out there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interaction/describe.h"
#include "sim/probe.h"
#include "support.h"

// What a screen reader hears of a field: the planets that pull and push,
// and the probe's place, heading and nearest planet.
TEST(Describe, TheFieldAndTheProbeInWords)
{
    struct scene {
        std::vector<planet> planets;
        double x, y, vx, vy;
        const char *words;
    };
    // Distances are told in whole pixels: from (600, 450) the nearest planet is the one at (500,
    // 400), 111.8 away, which is told as 112. A velocity of (1, 0.1) is told as plain right, since
    // the vertical part is small beside the other.
    const std::vector<scene> scenes = {
        {{}, 320, 240, 0, 0, "No planets. The probe is at (320, 240), in the middle, at rest."},
        {{{100, 100, 500}},
         100,
         130,
         0,
         -2,
         "1 planet: 1 pulls and 0 push. The probe is at (100, 130), in the upper left, moving up, 30 pixels from "
         "the nearest planet."},
        {{{100, 100, 500}, {500, 400, -300}, {300, 200, 0}},
         600,
         450,
         -1,
         -1,
         "3 planets: 1 pulls and 1 pushes, the others neither. The probe is at (600, 450), in the lower right, "
         "moving up and to the left, 112 pixels from the nearest planet."},
        {{{100, 100, 500}, {200, 100, 500}},
         900,
         240,
         1,
         0.1,
         "2 planets: 2 pull and 0 push. The probe is off the screen, to the right of it, moving to the right, 714 "
         "pixels from the nearest planet."},
        {{{100, 100, -500}},
         -50,
         -80,
         0.1,
         1,
         "1 planet: 0 pull and 1 pushes. The probe is off the screen, above it and to the left, moving down, 234 "
         "pixels from the nearest planet."},
    };
    for (const scene &s : scenes) {
        setfield(s.planets);
        // The probe outlives a scene, so its four values are set each time; one left out would
        // carry over from the scene before.
        probe.x = s.x;
        probe.y = s.y;
        probe.vx = s.vx;
        probe.vy = s.vy;
        EXPECT_EQ(std::string(fielddescription()), s.words);
    }
}
