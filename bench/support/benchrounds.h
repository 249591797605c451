#pragma once

// Rounds for the benches that compare ours with a bare side: both sides run
// in every round, each going first once, so that neither the allocator nor
// the caches favour one; each figure is printed as
// min / median / max over the rounds, with its goal. Header only, like
// benchapp.h.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace benchrounds {

using Clock = std::chrono::steady_clock;

// Seconds fn takes.
template <typename Fn>
double timed(Fn &&fn)
{
    const auto t0 = Clock::now();
    std::forward<Fn>(fn)();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The value a fraction of the way up the sorted values (0 the least, 0.5
// the median, 1 the most), the nearest one taken; 0 when there are none.
inline double fractile(std::vector<double> v, double fraction)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(fraction * double(v.size() - 1) + 0.5)];
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// The two sides' seconds of every round, and ours over bare per round.
struct Pair {
    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<double> ratio;

    // One round: bare, ours, ours, bare. Each side goes first once, so the
    // state the one before leaves (caches, the allocator, pages still being
    // written) favours neither; a side's figure is the mean of its two runs.
    // Each side gives its own seconds (so it can leave its set-up untimed).
    template <typename Bare, typename Ours>
    void round(Bare &&bareSide, Ours &&oursSide)
    {
        const double b1 = bareSide();
        const double o1 = oursSide();
        const double o2 = oursSide();
        const double b2 = bareSide();
        bare.push_back((b1 + b2) / 2);
        ours.push_back((o1 + o2) / 2);
        ratio.push_back(b1 + b2 > 0 ? (o1 + o2) / (b1 + b2) : 0);
    }
};

// rounds rounds of the two sides; each side returns its seconds.
template <typename Bare, typename Ours>
Pair turnAbout(int rounds, Bare &&bareSide, Ours &&oursSide)
{
    Pair p;
    for (int i = 0; i < rounds; ++i)
        p.round(bareSide, oursSide);
    return p;
}

inline const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// "label: bare a / b / c ms, ours a / b / c ms, ratio a / b / c (goal: median
// ratio <= goal, met)"; true when met.
inline bool printRatio(const char *label, const Pair &p, double goal)
{
    const Spread b = spreadOf(p.bare), o = spreadOf(p.ours), r = spreadOf(p.ratio);
    const bool met = r.median <= goal;
    std::printf("%s: bare %.1f / %.1f / %.1f ms, ours %.1f / %.1f / %.1f ms, ratio %.2f / %.2f / %.2f "
                "(min / median / max of %zu rounds of bare, ours, ours, bare; goal: median ratio <= %.2f, %s)\n",
                label, b.min * 1e3, b.median * 1e3, b.max * 1e3, o.min * 1e3, o.median * 1e3, o.max * 1e3, r.min,
                r.median, r.max, p.ratio.size(), goal, verdict(met));
    return met;
}

// "label: a / b / c ms (goal: median < goal ms, met)"; true when met.
inline bool printTime(const char *label, const std::vector<double> &seconds, double goalMs)
{
    const Spread s = spreadOf(seconds);
    const bool met = s.median * 1e3 < goalMs;
    std::printf("%s: %.1f / %.1f / %.1f ms (min / median / max of %zu rounds; goal: median < %.0f ms, %s)\n", label,
                s.min * 1e3, s.median * 1e3, s.max * 1e3, seconds.size(), goalMs, verdict(met));
    return met;
}

// "  label   a / b / c ms" (min / median / max), for series printed in a
// column under a heading; no goal.
inline void printMillis(const char *label, const std::vector<double> &seconds)
{
    const Spread s = spreadOf(seconds);
    std::printf("  %-28s %9.1f / %9.1f / %9.1f ms\n", label, s.min * 1e3, s.median * 1e3, s.max * 1e3);
}

// "  label   a / b / c    (goal: median <= goal: met)", for ratios taken
// round by round, in the same column; true when met.
inline bool printRatios(const char *label, const std::vector<double> &ratios, double goal)
{
    const Spread s = spreadOf(ratios);
    const bool met = s.median <= goal;
    std::printf("  %-28s %9.2f / %9.2f / %9.2f    (goal: median <= %.2f: %s)\n", label, s.min, s.median, s.max, goal,
                verdict(met));
    return met;
}

// Bytes the heap holds for the program, mapped blocks included: the
// difference across a step is what the step left allocated, the
// allocator's own bookkeeping per block counted.
inline std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Minor page faults of the process so far: pages the kernel handed it
// afresh (a block the allocator gave back and took again is faulted anew).
inline long minorFaults()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

} // namespace benchrounds
