// The packed step: four planets per 256-bit vector for what each planet
// needs on its own (dx, dy, dr, 1/dr^3 and the two terms of the
// acceleration), with the plain step's doubles to the bit.  Packed square
// root and division round exactly as the scalar ones do, and no fused
// multiply-add is used, so every lane holds the scalar loop's double.  What
// depends on the order of the planets stays in index order: the sums are
// taken one subtraction per planet afterwards, the nearest planet is the
// first one at the least distance, and an escape, which the first planet
// beyond 2000 decides, is left to the plain step, since nothing has been
// stored by then.
//
// Across the steps of a batch the state stays in registers, the position
// as {x, y, x, y} and the velocity as {vx, vy, vx, vy}, so each lane moves
// as the plain step moves, and one shuffle gives the x or the y of all
// four; the trail pixel goes straight into the screen.  One batch loop per
// planet count, so the groups, the masks of the last one and its sums are
// fixed when it is compiled.

#include <cmath>

#include "field.h"
#include "probe.h"
#include "trail.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

template <int n> __attribute__((target("avx"))) long long packedbatchof(long long most, bool &escaped)
{
    constexpr int groups = (n + 3) / 4;
    constexpr int last = n - 4 * (groups - 1); // planets in the last group, 1..4
    constexpr int lastlanes = (1 << last) - 1;
    requiredisplay();
    proberecord &p = probe;
    const __m256d dt = _mm256_set1_pd(p.dt);
    __m256d position = _mm256_setr_pd(p.x, p.y, p.x, p.y);
    __m256d velocity = _mm256_setr_pd(p.vx, p.vy, p.vx, p.vy);
    __m128d acceleration = _mm_setr_pd(p.ax, p.ay);
    double ddx = p.ddx, ddy = p.ddy, ddr = p.ddr;
    const __m256d beyond = _mm256_set1_pd(2000);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    const __m256d one = _mm256_set1_pd(1);
    long long taken = 0;
    bool beyondone = false, randomcolour = false;
    escaped = false;
    while (taken < most) {
        const __m256d moved = _mm256_add_pd(position, _mm256_mul_pd(velocity, dt));
        const __m256d xv = _mm256_permute_pd(moved, 0x0);
        const __m256d yv = _mm256_permute_pd(moved, 0xf);
        __m256d nearest = _mm256_set1_pd(1000);
        // (ax, ay) in one register, so each planet is one packed
        // subtraction, taken as soon as its group is computed, while the
        // next group's square roots and divisions are under way.
        __m128d sum = _mm_setzero_pd();
        __m256d distance[groups];
#pragma GCC unroll 5
        for (int g = 0; g < groups; g++) {
            const int lanes = g == groups - 1 ? lastlanes : 15;
            const __m256d dx = _mm256_sub_pd(xv, _mm256_load_pd(planetvalues.x + 4 * g));
            const __m256d dy = _mm256_sub_pd(yv, _mm256_load_pd(planetvalues.y + 4 * g));
            const __m256d gm = _mm256_load_pd(planetvalues.gm + 4 * g);
            const __m256d dr = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
            // Slots past the count are computed but left out: they are not
            // summed, and neither escape nor come nearest.
            if ((_mm256_movemask_pd(_mm256_cmp_pd(dr, beyond, _CMP_GT_OQ)) & lanes) != 0) {
                beyondone = true;
                break;
            }
            // With no planet beyond 2000, "the cube is above 0 and k
            // finite" is exactly "k is below infinity"; a planet that adds
            // nothing adds +0, and ax - (+0) is ax for every ax.
            const __m256d k = _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(dr, dr), dr));
            const __m256d pulls = _mm256_cmp_pd(k, infinity, _CMP_LT_OQ);
            const __m256d tx = _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(gm, dx), k), pulls);
            const __m256d ty = _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(gm, dy), k), pulls);
            const __m256d even = _mm256_unpacklo_pd(tx, ty); // planets i and i + 2
            const __m256d odd = _mm256_unpackhi_pd(tx, ty);  // i + 1 and i + 3
            // Only the planets in use: each +0 more would lengthen the chain.
            sum = _mm_sub_pd(sum, _mm256_castpd256_pd128(even));
            if (lanes & 2)
                sum = _mm_sub_pd(sum, _mm256_castpd256_pd128(odd));
            if (lanes & 4)
                sum = _mm_sub_pd(sum, _mm256_extractf128_pd(even, 1));
            if (lanes & 8)
                sum = _mm_sub_pd(sum, _mm256_extractf128_pd(odd, 1));
            // Unused slots count as infinitely far; a NaN distance never
            // wins, as min hands back its second operand when the first is
            // NaN.
            const __m256d inuse = _mm256_castsi256_pd(
                _mm256_setr_epi64x(-1, lanes & 2 ? -1 : 0, lanes & 4 ? -1 : 0, lanes & 8 ? -1 : 0));
            const __m256d d = lanes == 15 ? dr : _mm256_blendv_pd(infinity, dr, inuse);
            distance[g] = d;
            nearest = _mm256_min_pd(d, nearest);
        }
        if (beyondone)
            break;
        const double x = _mm256_cvtsd_f64(moved);
        const double y = _mm_cvtsd_f64(_mm_permute_pd(_mm256_castpd256_pd128(moved), 1));
        const __m128d half = _mm_min_pd(_mm256_castpd256_pd128(nearest), _mm256_extractf128_pd(nearest, 1));
        const double least = _mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half)));
        // A planet recorded in this step makes ddr the very distance found
        // for it, sqrt(dx * dx + dy * dy) again, so the square root is not
        // redone.
        if (least < 1000) {
            // The first planet at that distance, without a branch on which.
            const __m256d leastv = _mm256_set1_pd(least);
            int at = 0;
#pragma GCC unroll 5
            for (int g = 0; g < groups; g++)
                at |= _mm256_movemask_pd(_mm256_cmp_pd(distance[g], leastv, _CMP_EQ_OQ)) << (4 * g);
            const int i = __builtin_ctz(static_cast<unsigned>(at));
            ddx = x - planetvalues.x[i];
            ddy = y - planetvalues.y[i];
            ddr = least;
        } else {
            ddr = std::sqrt(ddx * ddx + ddy * ddy);
        }
        const __m256d both = _mm256_insertf128_pd(_mm256_castpd128_pd256(sum), sum, 1);
        velocity = _mm256_add_pd(velocity, _mm256_mul_pd(both, dt));
        position = moved;
        acceleration = sum;
        taken++;
        // The generator's call stays out of the loop, which would otherwise
        // keep the state in memory around it: a random colour ends the batch.
        if (randomtrail(ddr)) {
            randomcolour = true;
            break;
        }
        plottrail(x, y, ddr);
    }
    p.x = _mm256_cvtsd_f64(position);
    p.y = _mm_cvtsd_f64(_mm_permute_pd(_mm256_castpd256_pd128(position), 1));
    p.vx = _mm256_cvtsd_f64(velocity);
    p.vy = _mm_cvtsd_f64(_mm_permute_pd(_mm256_castpd256_pd128(velocity), 1));
    p.ax = _mm_cvtsd_f64(acceleration);
    p.ay = _mm_cvtsd_f64(_mm_unpackhi_pd(acceleration, acceleration));
    p.ddx = ddx;
    p.ddy = ddy;
    p.ddr = ddr;
    if (randomcolour)
        plottrail(p.x, p.y, ddr);
    if (beyondone) // the plain step takes it from the state before it
        return taken + scalarbatch(1, escaped);
    return taken;
}

using batch = long long (*)(long long, bool &);

const batch packedbatches[maxplanets] = {
    packedbatchof<1>,  packedbatchof<2>,  packedbatchof<3>,  packedbatchof<4>,  packedbatchof<5>,
    packedbatchof<6>,  packedbatchof<7>,  packedbatchof<8>,  packedbatchof<9>,  packedbatchof<10>,
    packedbatchof<11>, packedbatchof<12>, packedbatchof<13>, packedbatchof<14>, packedbatchof<15>,
    packedbatchof<16>, packedbatchof<17>, packedbatchof<18>, packedbatchof<19>, packedbatchof<20>,
};

} // namespace

long long packedbatch(long long most, bool &escaped)
{
    const int n = planetcount;
    if (n < 1 || n > maxplanets)
        return scalarbatch(most, escaped);
    return packedbatches[n - 1](most, escaped);
}

bool packedstepavailable()
{
    return __builtin_cpu_supports("avx") != 0;
}

#else

long long packedbatch(long long most, bool &escaped)
{
    return scalarbatch(most, escaped);
}

bool packedstepavailable()
{
    return false;
}

#endif
