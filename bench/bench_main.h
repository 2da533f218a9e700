// Shared main for the benchmark programs: runs every benchmark, then prints each declared ratio of a
// benchmark against its baseline measured in the same run, with its limit. Exits 1 if a ratio is over,
// or if a benchmark a ratio names did not run (unless --benchmark_filter chose a subset).
//
// `--smoke` runs every benchmark once for a moment (a minimum time of 1 ms) to show that each program
// runs and that every ratio's benchmarks exist; its timings mean nothing, so limits are not checked.
//
//   HH_BENCH_RATIO(BM_ComponentUpdate/10000, BM_VirtualCallBaseline/10000, 2.0);
//   HH_BENCH_MAIN();
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hh::bench {

struct Ratio {
    std::string measured;
    std::string baseline;
    double limit;
};

inline std::vector<Ratio>& ratios() {
    static std::vector<Ratio> r;
    return r;
}

struct RatioRegistrar {
    RatioRegistrar(const char* measured, const char* baseline, double limit) {
        ratios().push_back({withoutBlanks(measured), withoutBlanks(baseline), limit});
    }
    /// A formatter may write `BM_Frame / iterations : 600`; the benchmark is called `BM_Frame/iterations:600`.
    static std::string withoutBlanks(std::string name) {
        std::erase(name, ' ');
        return name;
    }
};

/// Keeps the time per iteration of every run (the median when there are repetitions).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) { // a benchmark that found its set-up wrong: no figure to keep
                m_failed = true;
                continue;
            }
            const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") continue;
                m_median[name] = ns;
            } else {
                m_single[name] = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool lookup(const std::string& name, double& ns) const {
        if (auto it = m_median.find(name); it != m_median.end()) {
            ns = it->second;
            return true;
        }
        if (auto it = m_single.find(name); it != m_single.end()) {
            ns = it->second;
            return true;
        }
        return false;
    }

    bool anyFailed() const { return m_failed; }

private:
    bool m_failed = false;
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_single;
};

inline int runAndReport(int argc, char** argv) {
    bool smoke = false;
    bool filtered = false;
    std::string smokeTime = "--benchmark_min_time=0.001";
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--smoke") {
            smoke = true;
            continue;
        }
        if (arg.starts_with("--benchmark_filter=")) filtered = true;
        args.push_back(argv[i]);
    }
    // First, so that a minimum time given on the command line still wins.
    if (smoke) args.insert(args.begin() + 1, smokeTime.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    RecordingReporter reporter; // plain console output, no colours
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int status = reporter.anyFailed() ? 1 : 0;
    for (const Ratio& r : ratios()) {
        double m = 0, b = 0;
        const bool haveMeasured = reporter.lookup(r.measured, m);
        const bool haveBaseline = reporter.lookup(r.baseline, b);
        if (!haveMeasured || !haveBaseline) {
            if (filtered) continue;
            std::printf("ratio %s / %s: %s did not run MISSING\n", r.measured.c_str(), r.baseline.c_str(),
                        (haveMeasured ? r.baseline : r.measured).c_str());
            status = 1;
            continue;
        }
        if (b <= 0.0) continue;
        const double ratio = m / b;
        if (smoke) {
            std::printf("ratio %s / %s = %.2f (limit %.2f, not checked in a smoke run)\n", r.measured.c_str(),
                        r.baseline.c_str(), ratio, r.limit);
            continue;
        }
        const bool ok = ratio <= r.limit;
        if (!ok) status = 1;
        std::printf("ratio %s / %s = %.2f (limit %.2f) %s\n", r.measured.c_str(), r.baseline.c_str(), ratio, r.limit,
                    ok ? "ok" : "OVER");
    }
    return status;
}

} // namespace hh::bench

#define HH_BENCH_CAT2(a, b) a##b
#define HH_BENCH_CAT(a, b) HH_BENCH_CAT2(a, b)
#define HH_BENCH_RATIO(measured, baseline, limit) \
    static ::hh::bench::RatioRegistrar HH_BENCH_CAT(hh_ratio_, __LINE__)(#measured, #baseline, limit)
#define HH_BENCH_MAIN() \
    int main(int argc, char** argv) { return ::hh::bench::runAndReport(argc, argv); }
