#pragma once
// The filter box's keystrokes on a list of many rows, the same on every back end: 100,000
// rows with descriptions go into a real list as a search puts them (CResultList::Show), then
// each keystroke of typing "linux" and deleting it again narrows or widens the rows
// (CResultList::SetFilter, what the main dialog does at each EN_CHANGE), and a filter that
// every row passes and one that none does. Each keystroke is timed to the end of its painting
// (the back end's pump); every sequence runs REPEATS times, and each keystroke's median and
// slowest time are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchDialog.h"
#include "kestrum/ResultList.h"
#include "kit/ui/ListCtrl.h"

namespace bench {

// Names and descriptions like a big server's: "linux" in about one name of twelve and in
// some descriptions, in either case.
inline void AddBenchRows(CResultList& results, int nRows)
{
    const char* const TOP[] = {"comp.os", "alt.bin", "de.comp", "rec.arts", "sci.physics", "news.admin"};
    const char* const MID[] = {"linux", "Python", "chess", "usenet", "x-files", "music", "nntp", "pictures",
                               "quantum", "misc", "c++", "LINUX"};
    const char* const WORDS[] = {"Discussion of", "Questions about", "Pictures of", "News about", "All things",
                                 "Help with"};
    const char* const TOPICS[] = {"Linux systems", "the game of chess", "music and bands", "physics", "servers",
                                  "anything at all", "GNU/Linux on the desktop", "old computers"};
    std::vector<std::string> names(static_cast<std::size_t>(nRows));
    for (int i = 0; i < nRows; ++i) {
        const unsigned nKey = static_cast<unsigned>(i) * 2654435761u;
        names[static_cast<std::size_t>(i)] = std::string(TOP[nKey % 6]) + "." + MID[(nKey >> 4) % 12] + "." +
                                             std::to_string(nKey % 1000003u);
        results.AddResult(names[static_cast<std::size_t>(i)], (nKey >> 7) % 50000);
    }
    CGroupDescriptions& descriptions = results.Descriptions();
    for (int i = 0; i < nRows; i += 2) { // half the groups have one
        const unsigned nKey = static_cast<unsigned>(i) * 40503u;
        descriptions.Add(names[static_cast<std::size_t>(i)],
                         std::string(WORDS[nKey % 6]) + " " + TOPICS[(nKey >> 3) % 8] + ".");
    }
}

// Runs the keystrokes in a window of backend; pfnPump hands the back end what waits for its
// windows (layout and painting belong to the keystroke before).
inline int RunFilterSteps(CBackend& backend, int nRows, int nRepeats, void (*pfnPump)())
{
    CNoDialogEvents events;
    std::unique_ptr<CBackendDialog> pWindow = MakeListWindow(backend, events, true);
    pWindow->Show(nullptr);
    pfnPump();

    CResultList results;
    AddBenchRows(results, nRows);
    CListCtrl list(pWindow.get(), IDC_LIST);
    results.Show(list);
    pfnPump();

    // Typed, then deleted key by key; then pasted: a text every row holds, and one none holds.
    const char* const STEPS[] = {"l", "li", "lin", "linu", "linux", "linu", "lin", "li", "l", "", ".", "", "qqq", ""};
    constexpr std::size_t STEP_COUNT = sizeof STEPS / sizeof STEPS[0];
    std::vector<std::vector<double>> times(STEP_COUNT);
    std::vector<std::vector<double>> filterTimes(STEP_COUNT); // up to the list's new rows, before painting
    std::vector<std::size_t> shown(STEP_COUNT);
    for (int nRun = 0; nRun < nRepeats; ++nRun) {
        for (std::size_t i = 0; i < STEP_COUNT; ++i) {
            const auto start = std::chrono::steady_clock::now();
            results.SetFilter(list, STEPS[i]);
            filterTimes[i].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            pfnPump();
            times[i].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            shown[i] = results.ShownRows();
        }
    }
    std::printf("%d rows, %d runs of each keystroke (time to the end of painting)\n", nRows, nRepeats);
    double slowest = 0;
    for (std::size_t i = 0; i < STEP_COUNT; ++i) {
        std::vector<double>& step = times[i];
        std::sort(step.begin(), step.end());
        std::sort(filterTimes[i].begin(), filterTimes[i].end());
        slowest = std::max(slowest, step.back());
        std::printf("filter %-8s -> %7zu rows  median %7.2f ms  max %7.2f ms  (before painting: median %6.2f ms)\n",
                    (std::string("\"") + STEPS[i] + "\"").c_str(), shown[i], step[step.size() / 2], step.back(),
                    filterTimes[i][filterTimes[i].size() / 2]);
    }
    std::printf("slowest keystroke: %.2f ms\n", slowest);
    results.Clear(list, true);
    return 0;
}

} // namespace bench
