// cellblock-bench-synthetic run as a peer engine would read it: its counters against the values the
// workloads' definition gives, worked out here from that definition alone (times are not checked).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the benchmark program as a child process, turns its printed lines into key=value maps per
// workload, and compares the counters with values computed here. run() produces an Output that the
// tests read. In the parameterised test, a Case carries both the command-line arguments and the
// Sizes they should lead to. The two are written separately, so a change to one needs the same
// change to the other. lengths() and triggerPasses() turn those Sizes into the expected timer and
// trigger counters.
struct Output {
    int status = -1;
    std::vector<std::string> lines;
    // Workload name (or "header", "memory") to its key=value tokens.
    std::map<std::string, std::map<std::string, std::string>> values;
};

// Error output is merged into the pipe, so a refusal message lands in lines like normal output. If
// the pipe can't be opened, status stays -1 and lines stays empty.
Output run(const std::string& args) {
    Output r;
    const std::string command = std::string(CELLBLOCK_SYNTHETIC) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        // fgets keeps the newline, and a last line may lack one, hence the check. A line over 4095
        // characters would arrive in pieces, each parsed as a line of its own.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        r.lines.push_back(line);
        std::istringstream words(line);
        std::string first, word;
        words >> first;
        // A line whose first word is already a token, such as peak_rss_kib=5120, has no workload
        // name and is filed under "memory".
        std::string name = first.find('=') == std::string::npos ? first : "memory";
        if (first == "cellblock-bench-synthetic") name = "header";
        // Indexing creates the entry even when the line holds no tokens, so values.count() tells
        // whether a line began with that name.
        std::map<std::string, std::string>& into = r.values[name];
        // Reads the line again from its start, because on the memory line the first word is itself
        // a token.
        std::istringstream all(line);
        while (all >> word) {
            if (const auto eq = word.find('='); eq != std::string::npos)
                into[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    const int status = pclose(pipe);
    // A child ended by a signal has no exit code and is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Sizes {
    long long n = 10000, m = 500, frames = 600, steps = 600;
    unsigned seed = 12345;
};

// The timer's lengths as the definition draws them.
struct Lengths {
    double sum = 0, longest = 0;
};
Lengths lengths(const Sizes& s) {
    std::minstd_rand gen(s.seed);
    Lengths l;
    for (long long i = 0; i < s.n; ++i) {
        // minstd_rand yields 1 to 2147483646, so u lies in [0, 1) and v between 0.05 and 9.5. With
        // seed 1 the first draw is 48271, which gives v of about 0.0502. The sum is sensitive to
        // the draw order and to the rounding of each step.
        const double u = static_cast<double>(gen() - 1) / 2147483646.0;
        const double v = 0.05 + (9.5 - 0.05) * u;
        l.sum += v;
        l.longest = std::max(l.longest, v);
    }
    return l;
}

// Each full column of 5 spheres passes its 5 boxes; a last, partial column of k passes its k boxes.
long long triggerPasses(long long m) {
    // For m = 12 there are two full columns and a rest of 2: 2 * 25 + 2 * 2 = 54. For m = 3 it is
    // 0 + 9 = 9.
    const long long full = m / 5, rest = m % 5;
    return full * 25 + rest * rest;
}

struct Case {
    const char* name;
    const char* args;
    Sizes sizes;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << " (" << c.args << ")";
}

class SyntheticCounters : public testing::TestWithParam<Case> {};

TEST_P(SyntheticCounters, MatchTheDefinition) {
    const Case& c = GetParam();
    const Sizes& s = c.sizes;
    const Output r = run(c.args);
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.lines);
    // Error output counts too, so one stray warning from the program fails this check.
    ASSERT_EQ(r.lines.size(), 6u) << "a header, four workloads and the memory line: "
                                  << testing::PrintToString(r.lines);

    // A missing line or key comes back as a readable text instead of an exception, so the failed
    // comparison names what was absent.
    auto value = [&](const std::string& workload, const std::string& key) -> std::string {
        auto w = r.values.find(workload);
        if (w == r.values.end()) return "(no " + workload + " line)";
        auto v = w->second.find(key);
        return v == w->second.end() ? "(no " + key + ")" : v->second;
    };
    auto number = [&](const std::string& workload, const std::string& key) {
        try {
            return std::stod(value(workload, key));
        } catch (const std::exception&) {
            // NaN fails the greater-than, at-least and near checks below, so an unreadable number
            // can't pass.
            return std::nan("");
        }
    };

    EXPECT_EQ(value("header", "n"), std::to_string(s.n));
    EXPECT_EQ(value("header", "seed"), std::to_string(s.seed));
    EXPECT_GT(number("header", "cores"), 0);

    EXPECT_EQ(value("frame", "n"), std::to_string(s.n));
    // The integer division drops a started second: 125 frames give 2 crossings each, so 7 objects
    // make 14, while 59 frames give none.
    EXPECT_EQ(value("frame", "crossings"), std::to_string(s.n * (s.frames / 60)));

    const Lengths l = lengths(s);
    EXPECT_EQ(value("timer", "scheduled"), std::to_string(s.n));
    EXPECT_EQ(value("timer", "fired"), std::to_string(s.n));
    // The count runs to the first whole frame at or past the longest timer: 9.49 s * 60 = 569.4
    // becomes 570. It doesn't depend on the frames argument.
    EXPECT_EQ(value("timer", "frames"), std::to_string(static_cast<long long>(std::ceil(l.longest * 60))));
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.3f", l.sum);
    EXPECT_EQ(value("timer", "sum_lengths"), sum);

    EXPECT_EQ(value("trigger", "m"), std::to_string(s.m));
    EXPECT_EQ(value("trigger", "enters"), std::to_string(triggerPasses(s.m)));
    EXPECT_EQ(value("trigger", "exits"), std::to_string(triggerPasses(s.m)));

    EXPECT_EQ(value("message", "received"), std::to_string(s.n * s.frames));

    // Seconds per item are the total over the items the definition names.
    const std::map<std::string, double> items = {{"frame", static_cast<double>(s.n * s.frames)},
                                                 {"timer", static_cast<double>(s.n)},
                                                 {"trigger", static_cast<double>(s.m * s.steps)},
                                                 {"message", static_cast<double>(s.n * s.frames)}};
    for (const auto& [workload, count] : items) {
        const double total = number(workload, "total_s"), each = number(workload, "per_item_s");
        EXPECT_GE(total, 0) << workload;
        // Allows 0.1 % for the rounding of the printed figures. The absolute 1e-12 keeps the
        // tolerance above zero when the total is printed as 0.
        EXPECT_NEAR(each, total / count, total / count * 1e-3 + 1e-12) << workload;
    }
    EXPECT_GT(number("memory", "peak_rss_kib"), 0);
}

// An empty {} takes the defaults of Sizes, so the first case also pins the program's own defaults
// to them. The names become part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SyntheticCounters,
    testing::Values(
        Case{"Defaults", "", {}},
        Case{"TheDefaultsSpelledOut", "--n 10000 --m 500 --frames 600 --steps 600 --seed 12345", {}},
        Case{"Small", "--n 7 --m 12 --frames 125 --steps 600 --seed 3", {7, 12, 125, 600, 3}},
        // Under a second of frames: nobody crosses; one partial column of spheres.
        Case{"NoCrossing", "--n 1 --m 3 --frames 59 --steps 600 --seed 1", {1, 3, 59, 600, 1}},
        Case{"AnotherSeed",
             "--n 500 --m 40 --frames 61 --steps 600 --seed 987654321",
             {500, 40, 61, 600, 987654321u}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SyntheticCommandLine, RefusesAnEmptyWorkloadAndAnUnknownOne) {
    for (const char* args : {"--n 0", "--m -3", "--only nothing", "--frames x"}) {
        const Output r = run(args);
        // Besides the exit code, no frame line may appear, even where the bad value belongs to
        // another workload, as with --m -3.
        EXPECT_NE(r.status, 0) << args;
        EXPECT_EQ(r.values.count("frame"), 0u) << args;
    }
}

TEST(SyntheticCommandLine, RunsOnlyTheWorkloadsNamed) {
    // Repeated --only options add up rather than replace each other.
    const Output r = run("--only timer --only message --n 20 --frames 60");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.values.count("frame"), 0u);
    EXPECT_EQ(r.values.count("trigger"), 0u);
    ASSERT_EQ(r.values.count("timer"), 1u);
    // 20 objects over 60 frames make 1200 messages.
    EXPECT_EQ(r.values.at("message").at("received"), "1200");
}

}  // namespace
