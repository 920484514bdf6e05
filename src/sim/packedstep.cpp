// The packed step: four planets per 256-bit vector for what each planet
// needs on its own (dx, dy, dr, 1/dr^3 and the two terms of the
// acceleration), with the plain step's doubles to the bit.  Packed square
// root and division round exactly as the scalar ones do, so every lane
// holds the scalar loop's double.  What depends on the order of the planets
// stays in index order: the sums are taken one subtraction per planet
// afterwards, the nearest planet is the first one at the least distance,
// and an escape, which the first planet beyond 2000 decides, is left to the
// plain step, since nothing has been stored by then.
//
// Across the steps of a batch the state stays in registers, the position
// as {x, y, x, y} and the velocity as {vx, vy, vx, vy}, so each lane moves
// as the plain step moves, and one shuffle gives the x or the y of all
// four; the trail pixel goes straight into the screen.  One batch loop per
// planet count, so the groups, the masks of the last one and its sums are
// fixed when it is compiled.
//
// The step is bound by one chain of dependent operations, from the
// position through the first group's square root and division and the
// ordered sum to the next velocity, so what shortens that chain counts:
// the first planet's term is taken negated instead of subtracted from 0,
// and where the processor has fused multiply-adds, the position moves by
// one, and the velocity by one addition, the strengths taken a quarter
// (below).

#include <cmath>

#include "field.h"
#include "probe.h"
#include "trail.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

// The lanes where v * 0.25 is not exact, or v not finite: a quarter of a
// finite v is exact unless it is subnormal, so unless 0 < |v| < 2^-1020.
__attribute__((target("avx"), always_inline)) inline __m256d inexactquarter(__m256d v)
{
    const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    const __m256d subnormal = _mm256_and_pd(_mm256_cmp_pd(a, _mm256_set1_pd(0x1p-1020), _CMP_LT_OQ),
                                            _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    return _mm256_or_pd(subnormal, _mm256_cmp_pd(a, _mm256_set1_pd(HUGE_VAL), _CMP_NLT_UQ));
}

// The lanes where 0 < |v| < limit.
__attribute__((target("avx"), always_inline)) inline __m256d small(__m256d v, __m256d limit)
{
    const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_and_pd(_mm256_cmp_pd(a, limit, _CMP_LT_OQ), _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_OQ));
}

// The position or the velocity moved, p + v * dt.  Fused, with one
// rounding, it is the plain step's double whenever the product is exact,
// which a fused batch checks (dt = 0.25, and v by inexactquarter).
template <bool fused>
__attribute__((target("avx,fma"), always_inline)) inline __m256d moveby(__m256d p, __m256d v, __m256d dt)
{
    if (fused)
        return _mm256_fmadd_pd(v, dt, p);
    return _mm256_add_pd(p, _mm256_mul_pd(v, dt));
}

// Both kinds of batch are compiled for processors with fused multiply-adds,
// but the one that is not fused has none: the build never contracts a
// product and a sum into one (-ffp-contract=off), so it runs on any
// processor with AVX.
template <int n, bool fused>
__attribute__((target("avx,fma"))) long long packedbatchof(long long most, bool &escaped)
{
    constexpr int groups = (n + 3) / 4;
    constexpr int last = n - 4 * (groups - 1); // planets in the last group, 1..4
    constexpr int lastlanes = (1 << last) - 1;
    requiredisplay();
    proberecord &p = probe;
    // The first planet's term is taken with its strength negated, as the
    // sum's first value: (-gm) * dx * k is 0 - gm * dx * k to the bit but
    // for the sign of a zero, which then stays only while every term is a
    // zero; the velocity takes -0 and +0 alike unless it is -0 itself, so a
    // velocity of -0 (which no step makes of another) goes to the plain step.
    if ((std::signbit(p.vx) && p.vx == 0) || (std::signbit(p.vy) && p.vy == 0))
        return scalarbatch(most, escaped);
    // Fused, the strengths are taken a quarter: each term is then the
    // plain term's quarter, the sum the acceleration's quarter, which is
    // what the velocity takes (dt = 0.25), so that it moves by one addition
    // instead of a multiply-add; all of them exactly, as a power of two
    // scales a double exactly but where the result is subnormal.  A term
    // that small comes only from a product gm * dx (or dy) smaller than
    // 2^-980 but not zero, which the plain step takes; a sum
    // that small is exact both ways (the sum of two doubles is exact where
    // it is subnormal, and four times it is a double too).  Since a
    // planet's centre is a whole number, dx is either 0, at least 2^-53
    // (for a centre not at 0) or x itself: so a product that small needs
    // 0 < |x| < 2^-970 (or y), which is looked at once a step.
    alignas(32) double strength[4 * groups];
    for (int i = 0; i < 4 * groups; i++)
        strength[i] = fused ? planetvalues.gm[i] * 0.25 : planetvalues.gm[i];
    strength[0] = -strength[0];
    const __m256d tiny = _mm256_set1_pd(0x1p-970);
    const __m256d dt = _mm256_set1_pd(p.dt);
    __m256d position = _mm256_setr_pd(p.x, p.y, p.x, p.y);
    __m256d velocity = _mm256_setr_pd(p.vx, p.vy, p.vx, p.vy);
    __m128d acceleration = _mm_setr_pd(p.ax, p.ay);
    double ddx = p.ddx, ddy = p.ddy, ddr = p.ddr;
    const __m256d beyond = _mm256_set1_pd(2000);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    const __m256d one = _mm256_set1_pd(1);
    // The distances go to memory, read back only to find the nearest
    // planet: in registers they would crowd out the chain.
    alignas(32) double distance[4 * groups];
    long long taken = 0;
    // toplain: this step is left to the plain step (an escape, a planet on
    // the probe, a move that would not be exact fused).
    bool toplain = false, randomcolour = false;
    escaped = false;
    while (taken < most) {
        const __m256d moved = moveby<fused>(position, velocity, dt);
        const __m256d xv = _mm256_permute_pd(moved, 0x0);
        const __m256d yv = _mm256_permute_pd(moved, 0xf);
        __m256d nearest = _mm256_set1_pd(1000);
        // (ax, ay) in one register, so each planet is one packed
        // subtraction, taken as soon as its group is computed, while the
        // next group's square roots and divisions are under way.
        __m128d sum = _mm_setzero_pd();
#pragma GCC unroll 5
        for (int g = 0; g < groups; g++) {
            const int lanes = g == groups - 1 ? lastlanes : 15;
            const __m256d dx = _mm256_sub_pd(xv, _mm256_load_pd(planetvalues.x + 4 * g));
            const __m256d dy = _mm256_sub_pd(yv, _mm256_load_pd(planetvalues.y + 4 * g));
            const __m256d gm = _mm256_load_pd(strength + 4 * g);
            const __m256d dr = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
            const __m256d k = _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(dr, dr), dr));
            // A planet beyond 2000 (the escape, which the first such planet
            // decides) or one whose 1/dr^3 is not finite (on the probe, or
            // a NaN) is left to the plain step, which takes the whole step
            // again, since nothing has been stored by then; so no term needs
            // masking.  Slots past the count are computed but left out: they
            // are not summed, and neither escape nor come nearest.
            const __m256d gmdx = _mm256_mul_pd(gm, dx);
            const __m256d gmdy = _mm256_mul_pd(gm, dy);
            const __m256d strange =
                _mm256_or_pd(_mm256_cmp_pd(dr, beyond, _CMP_GT_OQ), _mm256_cmp_pd(k, infinity, _CMP_NLT_UQ));
            if ((_mm256_movemask_pd(strange) & lanes) != 0) {
                toplain = true;
                break;
            }
            const __m256d tx = _mm256_mul_pd(gmdx, k);
            const __m256d ty = _mm256_mul_pd(gmdy, k);
            const __m256d even = _mm256_unpacklo_pd(tx, ty); // planets i and i + 2
            const __m256d odd = _mm256_unpackhi_pd(tx, ty);  // i + 1 and i + 3
            // Only the planets in use: each +0 more would lengthen the chain.
            sum = g == 0 ? _mm256_castpd256_pd128(even) : _mm_sub_pd(sum, _mm256_castpd256_pd128(even));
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
            _mm256_store_pd(distance + 4 * g, d);
            nearest = _mm256_min_pd(d, nearest);
        }
        if (toplain)
            break;
        const __m256d both = _mm256_insertf128_pd(_mm256_castpd128_pd256(sum), sum, 1);
        if (fused && _mm256_movemask_pd(_mm256_or_pd(inexactquarter(velocity), small(moved, tiny))) != 0) {
            toplain = true;
            break;
        }
        const double x = _mm256_cvtsd_f64(moved);
        const double y = _mm_cvtsd_f64(_mm_permute_pd(_mm256_castpd256_pd128(moved), 1));
        const __m128d half = _mm_min_pd(_mm256_castpd256_pd128(nearest), _mm256_extractf128_pd(nearest, 1));
        const double least = _mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half)));
        // A planet recorded in this step makes ddr the very distance found
        // for it, sqrt(dx * dx + dy * dy) again, so the square root is not
        // redone.
        if (least < 1000) {
            // The first planet at that distance, without a branch on which.
            asm("" : "+m"(distance));
            const __m256d leastv = _mm256_set1_pd(least);
            int at = 0;
#pragma GCC unroll 5
            for (int g = 0; g < groups; g++)
                at |= _mm256_movemask_pd(_mm256_cmp_pd(_mm256_load_pd(distance + 4 * g), leastv, _CMP_EQ_OQ))
                      << (4 * g);
            const int i = __builtin_ctz(static_cast<unsigned>(at));
            ddx = x - planetvalues.x[i];
            ddy = y - planetvalues.y[i];
            ddr = least;
        } else {
            ddr = std::sqrt(ddx * ddx + ddy * ddy);
        }
        velocity = fused ? _mm256_add_pd(velocity, both) : moveby<false>(velocity, both, dt);
        position = moved;
        acceleration = _mm256_castpd256_pd128(both);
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
    // The plain sum starts at +0 and is never -0; + 0 turns the negated
    // first term's -0 into +0 and changes no other double.
    if (fused && taken > 0) // the sum's quarter, made whole again
        acceleration = _mm_mul_pd(acceleration, _mm_set1_pd(4));
    acceleration = _mm_add_pd(acceleration, _mm_setzero_pd());
    p.ax = _mm_cvtsd_f64(acceleration);
    p.ay = _mm_cvtsd_f64(_mm_unpackhi_pd(acceleration, acceleration));
    p.ddx = ddx;
    p.ddy = ddy;
    p.ddr = ddr;
    if (randomcolour)
        plottrail(p.x, p.y, ddr);
    // The plain step takes the step from the state before it, and the rest
    // of the batch: a probe that rests on a planet's centre would otherwise
    // come back here at every step, and a batch of one each costs more than
    // the step.
    if (toplain)
        return taken + scalarbatch(most - taken, escaped);
    return taken;
}

using batch = long long (*)(long long, bool &);

template <bool fused> struct batches {
    static constexpr batch of[maxplanets] = {
        packedbatchof<1, fused>,  packedbatchof<2, fused>,  packedbatchof<3, fused>,  packedbatchof<4, fused>,
        packedbatchof<5, fused>,  packedbatchof<6, fused>,  packedbatchof<7, fused>,  packedbatchof<8, fused>,
        packedbatchof<9, fused>,  packedbatchof<10, fused>, packedbatchof<11, fused>, packedbatchof<12, fused>,
        packedbatchof<13, fused>, packedbatchof<14, fused>, packedbatchof<15, fused>, packedbatchof<16, fused>,
        packedbatchof<17, fused>, packedbatchof<18, fused>, packedbatchof<19, fused>, packedbatchof<20, fused>,
    };
};

} // namespace

long long packedbatch(long long most, bool &escaped)
{
    const int n = planetcount;
    if (n < 1 || n > maxplanets)
        return scalarbatch(most, escaped);
    // dt is 0.25 in every trajectory launch starts; only a state set by
    // hand has another, and takes the batch that is not fused.
    if (probe.dt == 0.25 && __builtin_cpu_supports("fma"))
        return batches<true>::of[n - 1](most, escaped);
    return batches<false>::of[n - 1](most, escaped);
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
