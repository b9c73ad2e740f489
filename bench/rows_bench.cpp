// The core's share of a search with many rows, without a server: ROWS LIST COUNTS lines (named
// like INN's synthetic groups, scripts/inn-server.sh gen) split into name and count and added
// to the rows, then the rows sorted by count (highest first, as kestrum-find does unasked) and
// by name. Each step runs REPEATS times; the median, smallest and largest time are printed.
//
//   cmake --build BUILD --target rows_bench && BUILD/bench/rows_bench [ROWS] [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nntp/CountsLine.h"
#include "nntp/GroupRows.h"

namespace {

std::vector<std::string> CountsLines(long nRows)
{
    const char* const TOP[] = {"comp.lang", "comp.os", "alt.bin", "alt.fan", "rec.arts", "sci.physics",
                               "de.comp", "news.admin", "misc.misc", "talk.politics", "fr.rec"};
    const char* const MID[] = {"synthetic", "linux", "c++", "python", "binaries", "pictures",
                               "music", "chess", "quantum", "nntp", "usenet", "x-files"};
    const char* const TAIL[] = {"misc", "moderated", "d", "answers", "announce", "2024", "tips"};
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(nRows));
    unsigned nRandom = 12345;
    const auto next = [&](unsigned n) {
        nRandom = nRandom * 1103515245u + 12345u;
        return (nRandom >> 16) % n;
    };
    for (long i = 1; i <= nRows; ++i) {
        const std::string strTop = TOP[next(11)];
        const std::string strMid = MID[next(12)];
        const std::string strNumber = std::to_string(i);
        std::string strName;
        if (i % 3 == 0)
            strName = strTop + "." + strMid + strNumber;
        else if (i % 3 == 1)
            strName = strTop + "." + strMid + "." + TAIL[next(7)] + strNumber;
        else
            strName = strTop + "." + strMid + strNumber + "." + TAIL[next(7)];
        const unsigned nCount = (static_cast<unsigned>(i) * 2654435761u) % 250000u;
        lines.push_back(strName + " " + std::to_string(nCount + 1) + " 1 " + std::to_string(nCount) + " y");
    }
    return lines;
}

// Runs fnStep nRepeats times and prints its median, smallest and largest time.
template <class TStep>
void Time(const char* pszWhat, int nRepeats, TStep&& fnStep)
{
    std::vector<double> times;
    for (int n = 0; n < nRepeats; ++n) {
        const auto start = std::chrono::steady_clock::now();
        fnStep();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s median %8.3f ms  min %8.3f  max %8.3f\n", pszWhat, times[times.size() / 2], times.front(),
                times.back());
}

} // namespace

int main(int argc, char** argv)
{
    const long nRows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int nRepeats = argc > 2 ? std::atoi(argv[2]) : 21;
    if (nRows < 1 || nRepeats < 1) {
        std::fprintf(stderr, "usage: rows_bench [ROWS] [REPEATS]\n");
        return 2;
    }
    const std::vector<std::string> lines = CountsLines(nRows);
    CGroupRows rows;
    std::int64_t nSum = 0; // used, so the splits cannot be left out
    Time("split LIST COUNTS lines", nRepeats, [&] {
        for (const std::string& strLine : lines) {
            std::string_view name;
            std::int64_t nCount = 0;
            if (SplitCountsLine(strLine, name, nCount))
                nSum += nCount + static_cast<std::int64_t>(name.size());
        }
    });
    Time("split and add to the rows", nRepeats, [&] {
        rows.Clear();
        for (const std::string& strLine : lines) {
            std::string_view name;
            std::int64_t nCount = 0;
            if (SplitCountsLine(strLine, name, nCount))
                rows.Add(name, nCount);
        }
    });
    Time("sort by count, highest first", nRepeats, [&] { rows.Sort(SortState{1, 1}); });
    Time("sort by name, A to Z", nRepeats, [&] { rows.Sort(SortState{0, 1}); });
    Time("sort by name, Z to A", nRepeats, [&] { rows.Sort(SortState{0, 0}); });
    std::printf("%ld rows, %d runs each (check %lld)\n", nRows, nRepeats, static_cast<long long>(nSum));
    return 0;
}
