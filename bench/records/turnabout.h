#pragma once

// Timing two sides turn about: each round runs the bare side and ours one
// after the other, so a busy machine, the allocator and the server's cache
// weigh on both alike. Series keep every round; the summary is min, median
// and max. Header only, for the benches of this folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace turnabout {

using Clock = std::chrono::steady_clock;

template <typename Fn>
double timed(Fn &&fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

class Series {
public:
    void add(double v) { m_values.push_back(v); }
    bool empty() const { return m_values.empty(); }
    double min() const { return *std::min_element(m_values.begin(), m_values.end()); }
    double max() const { return *std::max_element(m_values.begin(), m_values.end()); }
    double median() const
    {
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    std::vector<double> m_values;
};

// "  label   min / median / max ms"
inline void printMillis(const char *label, const Series &s)
{
    std::printf("  %-28s %9.1f / %9.1f / %9.1f ms\n", label, s.min() * 1e3, s.median() * 1e3, s.max() * 1e3);
}

// "  label   min / median / max  (goal <= g: met|MISSED)"; the goal holds
// when the median is within it. True when met.
inline bool printRatio(const char *label, const Series &s, double goal)
{
    const bool met = s.median() <= goal;
    std::printf("  %-28s %9.2f / %9.2f / %9.2f    (goal: median <= %.2f: %s)\n", label, s.min(), s.median(), s.max(),
                goal, met ? "met" : "MISSED");
    return met;
}

} // namespace turnabout
