#include "probe.h"

#include <cmath>

#include "../display/graphics.h"
#include "field.h"
#include "random.h"
#include "word.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The record starts 2000 pixels from any planet, so until a step finds a
// planet within 1000 the trail takes the random colours.
proberecord probe = {0, 0, 0, 0, 0, 0, 0.25, 0, 0, 2000, 0, 2000};

static bool usepacked;

void launch()
{
    probe.dt = 0.25;
    probe.startx = static_cast<int16_t>(randbelow(640) + 1);
    probe.starty = static_cast<int16_t>(randbelow(480) + 1);
    launchat();
}

void launchat()
{
    probe.x = probe.startx;
    probe.y = probe.starty;
    probe.vx = 0;
    probe.vy = 0;
    probe.ax = 0;
    probe.ay = 0;
}

// The trail pixel of a step whose ddr is final, coloured by the distance to
// the nearest planet, or at random while no planet was ever recorded.
static inline void plottrail(const proberecord &p)
{
    int c;
    if (p.ddr / 10 < 165)
        c = ceilword(p.ddr / 10);
    else
        c = randbelow(15) + 1;
    putpixel(ceilword(p.x), ceilword(p.y), c);
}

bool scalarstep()
{
    proberecord &p = probe;

    // Semi-implicit Euler: move with the old velocity, take the
    // acceleration at the new position, then update the velocity.
    p.x = p.x + p.vx * p.dt;
    p.y = p.y + p.vy * p.dt;
    p.ax = 0;
    p.ay = 0;
    p.ddr = 1000;

    for (int i = 0; i < planetcount; i++) {
        double dx = p.x - planetx[i];
        double dy = p.y - planety[i];
        double dr = std::sqrt(dx * dx + dy * dy);
        if (dr > 2000)
            return true;
        // A probe on a planet's centre (or so near that 1/dr^3 overflows)
        // has no direction to be pulled in: that planet adds nothing this
        // step, which keeps NaN and infinity out of the probe's state.
        double cube = dr * dr * dr;
        if (cube > 0) {
            double k = 1 / cube;
            if (std::isfinite(k)) {
                p.ax = p.ax - planetgm[i] * dx * k;
                p.ay = p.ay - planetgm[i] * dy * k;
            }
        }
        if (dr < p.ddr) {
            p.ddr = dr;
            p.ddx = dx;
            p.ddy = dy;
        }
    }

    p.ddr = std::sqrt(p.ddx * p.ddx + p.ddy * p.ddy);
    p.vx = p.vx + p.ax * p.dt;
    p.vy = p.vy + p.ay * p.dt;
    plottrail(p);
    return false;
}

#if defined(__x86_64__)

// Four planets per 256-bit vector for what each planet needs on its own:
// dx, dy, dr, 1/dr^3 and the two terms of the acceleration.  Packed square
// root and division round exactly as the scalar ones do, and no fused
// multiply-add is used, so every lane holds the scalar loop's double.  What
// depends on the order of the planets stays in index order: the sums are
// taken one subtraction per planet afterwards, the nearest planet is the
// first one at the least distance, and an escape, which the first planet
// beyond 2000 decides, is left to the scalar loop, since nothing has been
// stored by then.
// Lanes in use, read from 4 - n: the first n of four are all ones.
alignas(32) static const int64_t lanesinuse[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

__attribute__((target("avx"))) bool packedstep()
{
    proberecord &p = probe;
    const int n = planetcount;
    if (n > maxplanets)
        return scalarstep();

    // The move in every lane at once, straight from the record, which
    // spares the wait for a broadcast.
    const __m256d dt = _mm256_broadcast_sd(&p.dt);
    const __m256d xv = _mm256_add_pd(_mm256_broadcast_sd(&p.x), _mm256_mul_pd(_mm256_broadcast_sd(&p.vx), dt));
    const __m256d yv = _mm256_add_pd(_mm256_broadcast_sd(&p.y), _mm256_mul_pd(_mm256_broadcast_sd(&p.vy), dt));
    const double x = _mm256_cvtsd_f64(xv);
    const double y = _mm256_cvtsd_f64(yv);
    const __m256d beyond = _mm256_set1_pd(2000);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    const __m256d one = _mm256_set1_pd(1);
    __m256d nearest = _mm256_set1_pd(1000);

    // (ax, ay) in one register, so each planet is one packed subtraction,
    // taken as soon as its group is computed, while the next group's square
    // roots and divisions are under way.
    __m128d acceleration = _mm_setzero_pd();
    alignas(32) double distance[maxplanets];
    for (int i = 0; i < n; i += 4) {
        // Slots past the count are read (the arrays have 20, a multiple of
        // four) but left out: they are not summed, and neither escape nor
        // come nearest.
        const int left = n - i < 4 ? n - i : 4;
        const __m256d inuse = _mm256_loadu_pd(reinterpret_cast<const double *>(lanesinuse + 4 - left));
        const __m256d px = _mm256_cvtepi32_pd(
            _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(planetx + i))));
        const __m256d py = _mm256_cvtepi32_pd(
            _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(planety + i))));
        const __m256d gm = _mm256_cvtepi32_pd(
            _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(planetgm + i))));
        const __m256d dx = _mm256_sub_pd(xv, px);
        const __m256d dy = _mm256_sub_pd(yv, py);
        const __m256d dr = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
        const __m256d escaped = _mm256_and_pd(_mm256_cmp_pd(dr, beyond, _CMP_GT_OQ), inuse);
        if (_mm256_movemask_pd(escaped) != 0)
            return scalarstep();
        // With no planet beyond 2000, "the cube is above 0 and k finite" is
        // exactly "k is below infinity"; a planet that adds nothing adds +0,
        // and ax - (+0) is ax for every ax.
        const __m256d k = _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(dr, dr), dr));
        const __m256d pulls = _mm256_cmp_pd(k, infinity, _CMP_LT_OQ);
        const __m256d tx = _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(gm, dx), k), pulls);
        const __m256d ty = _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(gm, dy), k), pulls);
        const __m256d even = _mm256_unpacklo_pd(tx, ty); // planets i and i + 2
        const __m256d odd = _mm256_unpackhi_pd(tx, ty);  // i + 1 and i + 3
        // Only the planets in use: each +0 more would lengthen the chain.
        acceleration = _mm_sub_pd(acceleration, _mm256_castpd256_pd128(even));
        if (left > 1)
            acceleration = _mm_sub_pd(acceleration, _mm256_castpd256_pd128(odd));
        if (left > 2)
            acceleration = _mm_sub_pd(acceleration, _mm256_extractf128_pd(even, 1));
        if (left > 3)
            acceleration = _mm_sub_pd(acceleration, _mm256_extractf128_pd(odd, 1));
        // Unused slots count as infinitely far; a NaN distance never wins,
        // as min hands back its second operand when the first is NaN.
        const __m256d d = _mm256_or_pd(_mm256_and_pd(inuse, dr), _mm256_andnot_pd(inuse, infinity));
        _mm256_store_pd(distance + i, d);
        nearest = _mm256_min_pd(d, nearest);
    }
    const double ax = _mm_cvtsd_f64(acceleration);
    const double ay = _mm_cvtsd_f64(_mm_unpackhi_pd(acceleration, acceleration));

    __m128d half = _mm_min_pd(_mm256_castpd256_pd128(nearest), _mm256_extractf128_pd(nearest, 1));
    double least = _mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half)));
    // A planet recorded in this step makes ddr the very distance found for
    // it, sqrt(dx * dx + dy * dy) again, so the square root is not redone.
    double ddr;
    if (least < 1000) {
        int i = 0;
        while (distance[i] != least)
            i++;
        p.ddx = x - planetx[i];
        p.ddy = y - planety[i];
        ddr = least;
    } else {
        ddr = std::sqrt(p.ddx * p.ddx + p.ddy * p.ddy);
    }

    p.x = x;
    p.y = y;
    p.ax = ax;
    p.ay = ay;
    p.ddr = ddr;
    p.vx = p.vx + ax * p.dt;
    p.vy = p.vy + ay * p.dt;
    plottrail(p);
    return false;
}

bool packedstepavailable()
{
    return __builtin_cpu_supports("avx") != 0;
}

#else

bool packedstep()
{
    return scalarstep();
}

bool packedstepavailable()
{
    return false;
}

#endif

void choosestep(bool allowpacked)
{
    usepacked = allowpacked && packedstepavailable();
}

bool advance()
{
    if (usepacked && planetcount >= 2)
        return packedstep();
    return scalarstep();
}
