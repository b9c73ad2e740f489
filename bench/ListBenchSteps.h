#pragma once
// The steps of the list benchmarks, the same on every back end: 100,000 rows arrive, go into
// the list sorted by count in one batch, the Count column is fitted, the rows are sorted by
// clicks on the headers and cleared. Each step is timed up to the end of its painting, which
// the back end's pump carries out.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchDialog.h"
#include "kestrum/ResultList.h"
#include "kit/ui/ListCtrl.h"

namespace bench {

// Runs the steps in a window of backend; pfnPump hands the back end what waits for its windows
// (layout and painting belong to the step before).
inline int RunListSteps(CBackend& backend, int nRows, void (*pfnPump)())
{
    CNoDialogEvents events;
    std::unique_ptr<CBackendDialog> pWindow = MakeListWindow(backend, events, false);
    pWindow->Show(nullptr);

    std::printf("%d rows\n", nRows);
    auto start = std::chrono::steady_clock::now();
    const auto report = [&](const char* pszStep) {
        pfnPump();
        const auto now = std::chrono::steady_clock::now();
        std::printf("%-28s %8.1f ms\n", pszStep, std::chrono::duration<double, std::milli>(now - start).count());
        start = std::chrono::steady_clock::now();
    };
    report("show the window");
    // Names in a scrambled order, counts spread out, so neither sort finds them sorted.
    CResultList results;
    for (int i = 0; i < nRows; ++i) {
        const unsigned nKey = static_cast<unsigned>(i) * 2654435761u;
        results.AddResult("comp.bench.group" + std::to_string(nKey % 1000003u), (nKey >> 7) % 50000);
    }
    report("rows arrive");

    CListCtrl list(pWindow.get(), IDC_LIST);
    results.Show(list);
    report("insert sorted by count");
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    report("fit the Count column");
    results.SortByColumn(list, 1);
    report("click Count: lowest first");
    results.SortByColumn(list, 0);
    report("click Group: A to Z");
    results.SortByColumn(list, 0);
    report("click Group: Z to A");
    results.Clear(list, true);
    report("clear");
    return 0;
}

} // namespace bench
