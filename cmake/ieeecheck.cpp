// Built and run at configure time with the build's flags: it fails to
// build, or exits 1, where the arithmetic is not the IEEE doubles' as
// written.
#include <cfloat>

#if FLT_EVAL_METHOD != 0 || defined(__FAST_MATH__) || __FINITE_MATH_ONLY__ || defined(__ASSOCIATIVE_MATH__) ||    \
    defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__) ||                                               \
    (defined(__GCC_IEC_559) && __GCC_IEC_559 == 0)
#error "the arithmetic is not IEEE as written"
#endif

int main()
{
    // Subnormals kept, neither flushed nor read as zero; a zero's sign kept.
    volatile double tiny = 0x1p-1060, zero = 0, one = 1;
    const bool subnormal = tiny * 0.5 != 0 && tiny + zero != 0;
    const bool signedzero = one / -zero < 0;
    // 0.1 is not a float: a single-precision constant would show.
    volatile double tenth = 0.1;
    return subnormal && signedzero && tenth * 10 == 1 && static_cast<float>(tenth) != tenth ? 0 : 1;
}
