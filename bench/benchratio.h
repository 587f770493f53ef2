#pragma once

// What the benchmarks that hold one run against another share: the best run
// of each benchmark (the least disturbed by other work on the machine), and
// the verdict on their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

class Collect : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                auto &best = m_best[name];
                best = best > 0 ? std::min(best, run.GetAdjustedRealTime()) : run.GetAdjustedRealTime();
            } else if (run.aggregate_name == "median") {
                m_median[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The best run, or the median when only aggregates are reported; 0 when it did not run.
    double time(const std::string &name) const
    {
        const auto best = m_best.find(name);
        if (best != m_best.end())
            return best->second;
        const auto median = m_median.find(name);
        return median != m_median.end() ? median->second : 0;
    }

    // Prints measured / reference and whether it is within `limit`; true
    // also when either did not run (a filter left it out).
    bool within(const std::string &measured, const std::string &reference, double limit, const char *what) const
    {
        const double a = time(measured);
        const double b = time(reference);
        if (a <= 0 || b <= 0)
            return true;
        std::printf("%s: %.2f (at most %.2f)\n", what, a / b, limit);
        return a / b <= limit;
    }

private:
    std::map<std::string, double> m_best;
    std::map<std::string, double> m_median;
};

// Runs the benchmarks the program registered and holds `measured` against
// `reference`: the program's exit status.
inline int RunAndJudge(int &argc, char **argv, const std::string &measured, const std::string &reference,
                       double limit, const char *what)
{
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.within(measured, reference, limit, what) ? 0 : 1;
}
