// The packed step against the plain one: from the same state, both must
// leave every double of the probe record, the result, the generator and the
// trail pixel the same to the bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "display/graphics.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "sim/word.h"
#include "support.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double notanumber = std::numeric_limits<double>::quiet_NaN();

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string describe(const proberecord &p)
{
    std::ostringstream s;
    s.precision(17);
    s << "x=" << p.x << " y=" << p.y << " vx=" << p.vx << " vy=" << p.vy << " ddx=" << p.ddx << " ddy=" << p.ddy
      << " count=" << planetcount;
    for (int i = 0; i < planetcount && i < maxplanets; i++)
        s << " (" << planetx[i] << "," << planety[i] << "," << planetgm[i] << ")";
    return s.str();
}

// The fields of two probe records that differ in any bit, each after a space.
std::string recorddifferences(const proberecord &a, const proberecord &b)
{
    std::string diff;
    const double proberecord::*fields[] = {
        &proberecord::x,  &proberecord::y,  &proberecord::vx,  &proberecord::vy,  &proberecord::ax,
        &proberecord::ay, &proberecord::dt, &proberecord::ddx, &proberecord::ddy, &proberecord::ddr};
    const char *names[] = {"x", "y", "vx", "vy", "ax", "ay", "dt", "ddx", "ddy", "ddr"};
    for (int f = 0; f < 10; f++)
        if (bits(a.*fields[f]) != bits(b.*fields[f]))
            diff += std::string(" ") + names[f];
    if (a.startx != b.startx || a.starty != b.starty)
        diff += " start";
    return diff;
}

// Takes one step each way from the probe and field as they are, and returns
// what differs ("" when nothing does).  The probe is left as the plain step
// left it.
std::string differences(uint16_t seed = 1)
{
    planetschanged();
    const proberecord before = probe;
    seedrandom(seed);
    bool plainresult = scalarstep();
    const proberecord plain = probe;
    int plainnext = randbelow(32768);
    int column = ceilword(plain.x), row = ceilword(plain.y);
    int plainpixel = getpixel(column, row);
    putpixel(column, row, plainpixel ^ 1); // so a missing pixel shows

    probe = before;
    seedrandom(seed);
    bool packedresult = packedstep();
    const proberecord packed = probe;
    int packednext = randbelow(32768);

    std::string diff = recorddifferences(plain, packed);
    if (plainresult != packedresult)
        diff += " result";
    if (plainnext != packednext)
        diff += " generator";
    int expected = plainresult ? plainpixel ^ 1 : plainpixel;
    if (static_cast<unsigned>(column) < screenwidth && static_cast<unsigned>(row) < screenheight &&
        getpixel(column, row) != expected)
        diff += " pixel";
    if (!diff.empty())
        diff = "differs in" + diff + " from " + describe(before);
    return diff;
}

// A small generator of its own, so the states do not depend on the program's.
struct xorshift {
    uint64_t s;
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n)
    {
        return static_cast<int>(next() % static_cast<uint64_t>(n));
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
    }
};

struct Steps : testing::Test {
    void SetUp() override
    {
        if (!packedstepavailable())
            GTEST_SKIP() << "this processor has no packed step";
        startheadless("");
        // Slots past the count hold planets that would escape, pull and be
        // nearest, so any that is not masked out shows.
        for (int i = 0; i < maxplanets; i++) {
            planetx[i] = static_cast<int16_t>(-30000 + 7 * i);
            planety[i] = 12;
            planetgm[i] = 30000;
        }
    }
    void TearDown() override
    {
        stopdisplay();
    }

    // Planets 0..n-1 at (px + 37 i, py + 11 i), the rest as they were.
    static void spread(int n, int px, int py, int gm)
    {
        planetcount = static_cast<int16_t>(n);
        for (int i = 0; i < n; i++) {
            planetx[i] = static_cast<int16_t>(px + 37 * i);
            planety[i] = static_cast<int16_t>(py + 11 * i);
            planetgm[i] = static_cast<int16_t>(i % 2 == 0 ? gm : -gm);
        }
    }
};

} // namespace

TEST_F(Steps, EdgeStatesGiveTheSameDoubles)
{
    for (int n = -3; n <= maxplanets; n++) {
        for (int at = 0; at < (n > 0 ? n : 1); at++) {
            // Exactly on a planet's centre, and so near that 1/dr^3 overflows.
            spread(n, 100, 100, 5000);
            placeprobe(100 + 37 * at, 100 + 11 * at);
            ASSERT_EQ(differences(), "") << "on planet " << at;
            placeprobe(100 + 37 * at, 100 + 11 * at);
            probe.y = 100 + 11 * at + 1e-120;
            ASSERT_EQ(differences(), "") << "1e-120 from planet " << at;

            // Planet `at` exactly 2000 away, then the next double beyond.
            spread(n, 0, 0, 1500);
            if (n > 0) {
                planetx[at] = -1700;
                planety[at] = 0;
            }
            placeprobe(300, 0);
            ASSERT_EQ(differences(), "") << "2000 from planet " << at;
            placeprobe(300, 0);
            probe.x = std::nextafter(300.0, inf);
            ASSERT_EQ(differences(), "") << "just beyond 2000 from planet " << at;

            // A tie for the nearest planet: `at` and the last one equally far.
            spread(n, 200, 200, 3000);
            placeprobe(400, 300);
            if (n > 1) {
                planetx[at] = 390;
                planety[at] = 300;
                planetx[n - 1] = 400;
                planety[n - 1] = 310;
            }
            ASSERT_EQ(differences(), "") << "tie at " << at;
        }
    }

    // NaN and infinity anywhere in the state.
    const double odd[] = {notanumber, inf, -inf, 1e308, -1e-320, -0.0};
    double proberecord::*fields[] = {&proberecord::x,  &proberecord::y,   &proberecord::vx,
                                     &proberecord::vy, &proberecord::ddx, &proberecord::ddy};
    for (int n : {2, 5, 8, 20}) {
        for (double v : odd) {
            for (auto f : fields) {
                spread(n, 250, 150, 8000);
                placeprobe(320, 240);
                probe.vx = 1.5;
                probe.*f = v;
                ASSERT_EQ(differences(), "") << "value " << v;
            }
        }
    }

    // Level with every planet, each adds a zero to ax: the first planet's
    // negated term gives -0 where the plain sum gives +0, which a velocity
    // of -0 would keep.
    for (int n : {2, 5, 8, 20}) {
        for (double vx : {-0.0, 0.0}) {
            spread(n, 250, 150, 8000);
            for (int i = 0; i < n; i++) {
                planetx[i] = 300;
                planetgm[i] = 8000; // a repeller's -0 would make it +0 again
            }
            placeprobe(300, 200);
            probe.vx = vx;
            ASSERT_EQ(differences(), "") << "level with the planets, vx " << vx;
        }
    }

    // A probe a hair from a planet's x (or y), so that gm * dx is tiny:
    // with the strength taken a quarter, a term whose quarter is subnormal
    // would round where the plain term does not.
    const double hairs[] = {0x1p-1074, 0x1p-1060, 0x1p-1030, 0x1p-1000, 0x1p-990,
                            0x1p-981,  0x1p-979,  0x1p-950,  1e-300};
    for (int n : {1, 2, 5, 20}) {
        for (double d : hairs) {
            for (int gm : {1, -1, 3, 32767}) {
                for (bool across : {false, true}) {
                    spread(n, 250, 150, 8000);
                    planetx[n - 1] = static_cast<int16_t>(across ? 100 : 0);
                    planety[n - 1] = static_cast<int16_t>(across ? 0 : 100);
                    planetgm[n - 1] = static_cast<int16_t>(gm);
                    placeprobe(0, 0);
                    (across ? probe.y : probe.x) = d;
                    ASSERT_EQ(differences(), "") << d << " from a planet of " << gm << ", " << n << " planets";
                }
            }
        }
    }

    // Where a quarter of the velocity is not exact, a fused move of the
    // position would round once where the plain step rounds twice: at x =
    // 2^-1074, a velocity of 2^-1073 gives 2^-1074 plainly and 2^-1073
    // fused.  The same about the least normal quarter, and with a dt of its
    // own.
    struct {
        double x, vx, dt;
    } const tiny[] = {
        {0x1p-1074, 0x1p-1073, 0.25}, {0x1p-1074, -0x1p-1073, 0.25}, {0x1p-1022, 0x1.fffffffffffffp-1021, 0.25},
        {0x1p-1022, 0x1p-1020, 0.25}, {0x1p-1074, 0x1p-1073, 0.5},   {3, 0x1.8p-1070, 0.25},
    };
    for (int n : {2, 5, 8, 20}) {
        for (const auto &t : tiny) {
            for (bool across : {false, true}) {
                spread(n, 250, 150, 8000);
                placeprobe(0, 0);
                probe.dt = t.dt;
                (across ? probe.y : probe.x) = t.x;
                (across ? probe.vy : probe.vx) = t.vx;
                ASSERT_EQ(differences(), "") << "x " << t.x << ", vx " << t.vx << ", dt " << t.dt;
            }
        }
    }
}

TEST_F(Steps, RandomStatesGiveTheSameDoubles)
{
    xorshift r = {0x9e3779b97f4a7c15ull};
    for (int trial = 0; trial < 2000000; trial++) {
        int n = r.below(10) == 0 ? r.below(4) : 2 + r.below(maxplanets - 1);
        planetcount = static_cast<int16_t>(n);
        bool wide = r.below(8) == 0; // any 16-bit field, as a file may hold
        for (int i = 0; i < maxplanets; i++) {
            planetx[i] = static_cast<int16_t>(wide ? r.below(65536) - 32768 : 41 + r.below(600));
            planety[i] = static_cast<int16_t>(wide ? r.below(65536) - 32768 : 31 + r.below(450));
            planetgm[i] = static_cast<int16_t>(wide ? r.below(65536) - 32768 : 1329 + r.below(9286));
        }
        placeprobe(0, 0);
        if (n > 0 && r.below(3) == 0) {
            int i = r.below(n); // near a planet, where the pull is strong
            probe.x = planetx[i] + r.uniform(-3, 3);
            probe.y = planety[i] + r.uniform(-3, 3);
        } else {
            probe.x = r.uniform(-1500, 2100);
            probe.y = r.uniform(-1500, 2000);
        }
        probe.vx = r.uniform(-40, 40);
        probe.vy = r.uniform(-40, 40);
        if (r.below(16) == 0)
            probe.dt = r.below(2) == 0 ? 0.5 : r.uniform(0, 1); // as a state set by hand may have it
        if (r.below(4) == 0) {
            probe.ddx = 2000; // no planet recorded yet
            probe.ddy = 0;
        } else {
            probe.ddx = r.uniform(-700, 700);
            probe.ddy = r.uniform(-700, 700);
        }
        ASSERT_EQ(differences(static_cast<uint16_t>(trial)), "") << "trial " << trial;
    }
}

TEST_F(Steps, WholeTrajectoriesStayTheSame)
{
    // Many steps from each step's own previous state, through escapes and
    // relaunches: the probe the plain step leaves is the next state.
    for (int n : {1, 2, 3, 5, 7, 20}) {
        seedrandom(static_cast<uint16_t>(n));
        planetcount = static_cast<int16_t>(n);
        makefield();
        launch();
        for (int i = 0; i < 200000; i++) {
            proberecord before = probe;
            std::string d = differences(static_cast<uint16_t>(i));
            ASSERT_EQ(d, "") << n << " planets, step " << i;
            probe = before;
            if (scalarstep())
                launch();
        }
    }
}

// Three stretches of steps with the field changed between them, as a new
// run makes one and as a load puts one: the second far from the probe and
// with the nearest-planet record emptied, so that the trail takes the
// random colours there.
void changefield(int stretch, int planets)
{
    if (stretch == 1) {
        planetcount = static_cast<int16_t>(planets == 20 ? 3 : planets + 2);
        makefield();
        launch();
    } else if (stretch == 2) {
        setfield({{1700, 300, 9000}, {300, -1250, -4000}, {-1300, 200, 20000}});
        placeprobe(300, 300);
        probe.ddx = 2000;
        probe.ddy = 0;
    }
}

TEST_F(Steps, BatchesTakeTheStepsOneAtATimeWouldTake)
{
    // One step at a time with the plain step first, the planets' doubles
    // made afresh before each, every state kept; then
    // each way of stepping in batches of random length, as the keyboard's
    // budget allows them, relaunching after a batch that ends at an escape
    // and changing the field after one that ends at a stretch's end.  After
    // every batch the probe is what the single steps left at that step; at
    // the end the screen and the generator are too.
    const long long stretches[] = {60000, 3000, 60000};
    for (int n : {1, 2, 3, 5, 7, 20}) {
        std::vector<proberecord> states;
        std::vector<bool> escapes;
        cleardevice();
        seedrandom(static_cast<uint16_t>(100 + n));
        planetcount = static_cast<int16_t>(n);
        makefield();
        launch();
        for (int stretch = 0; stretch < 3; stretch++) {
            for (long long i = 0; i < stretches[stretch]; i++) {
                planetschanged(); // so a change that forgets them shows
                bool escaped = scalarstep();
                states.push_back(probe);
                escapes.push_back(escaped);
                if (escaped)
                    launch();
            }
            changefield(stretch + 1, n);
        }
        const uint64_t picture = screenhash();
        const int next = randbelow(32768);

        for (auto batch : {scalarbatch, packedbatch}) {
            const char *way = batch == scalarbatch ? "plain" : "packed";
            xorshift sizes = {0x2545f4914f6cdd1dull + static_cast<uint64_t>(n)};
            cleardevice();
            seedrandom(static_cast<uint16_t>(100 + n));
            planetcount = static_cast<int16_t>(n);
            makefield();
            launch();
            long long at = 0;
            int atescape = 0, atbudget = 0;
            for (int stretch = 0; stretch < 3; stretch++) {
                for (long long done = 0; done < stretches[stretch];) {
                    long long most = sizes.below(8) == 0 ? 1 : 1 + sizes.below(3000);
                    if (most > stretches[stretch] - done)
                        most = stretches[stretch] - done;
                    bool escaped = false;
                    long long taken = batch(most, escaped);
                    ASSERT_GE(taken, 1) << way;
                    ASSERT_LE(taken, most) << way;
                    done += taken;
                    at += taken;
                    ASSERT_EQ(recorddifferences(probe, states[at - 1]), "")
                        << way << ", " << n << " planets, step " << at;
                    ASSERT_EQ(escaped, escapes[at - 1]) << way << ", " << n << " planets, step " << at;
                    if (escaped) {
                        atescape++;
                        launch();
                    } else if (taken == most) {
                        atbudget++;
                    }
                }
                changefield(stretch + 1, n);
            }
            EXPECT_EQ(screenhash(), picture) << way << ", " << n << " planets";
            EXPECT_EQ(randbelow(32768), next) << way << ", " << n << " planets: the generator";
            EXPECT_GT(atescape, 10) << way << ", " << n << " planets";
            EXPECT_GT(atbudget, 10) << way << ", " << n << " planets";
        }
    }
}
