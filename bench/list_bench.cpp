// The result list of the Qt back end with many rows, as the program drives it (CResultList):
// 100,000 rows arrive, go into the list sorted by count in one batch, the Count column is
// fitted, the rows are sorted by clicks on the headers and cleared, each step timed and painted.
//
//   cmake --build BUILD --target list_bench && QT_QPA_PLATFORM=offscreen BUILD/bench/list_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "kestrum/ResultList.h"
#include "kit/ui/qt/QtBackend.h"
#include "kit/ui/qt/QtDialog.h"

namespace {

constexpr int IDC_LIST = 1006;

const CControlTemplate LIST_CONTROLS[] = {
    {EControlClass::ListView, IDC_LIST, "", 21, 95, 304, 130, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT},
};
const CDialogTemplate LIST_DIALOG = {
    102, "List", 0, 0, 339, 262, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0,
    "MS Sans Serif", 8, 0, false, 1, LIST_CONTROLS,
};

class CNoEvents final : public CDialogEvents {
public:
    void OnCommand(int, int) override {}
    bool OnKeyDown(const CKeyPress&) override { return false; }
    void OnSysCommand(unsigned, std::intptr_t) override {}
    void OnColumnClick(int, int) override {}
    bool OnPaint() override { return false; }
    const CIcon* OnQueryDragIcon() override { return nullptr; }
};

class CStopwatch {
public:
    void Report(const char* pszStep)
    {
        QCoreApplication::processEvents(); // layout and paint belong to the step
        const auto now = std::chrono::steady_clock::now();
        std::printf("%-28s %8.1f ms\n", pszStep,
                    std::chrono::duration<double, std::milli>(now - m_start).count());
        m_start = std::chrono::steady_clock::now();
    }
    void Restart() { m_start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int nRows = argc > 1 ? std::atoi(argv[1]) : 100000;

    CQtBackend backend;
    CNoEvents events;
    const CResourceTable resources{{&LIST_DIALOG, 1}, {}, {}};
    std::unique_ptr<CBackendDialog> pWindow =
        backend.CreateDialogWindow(LIST_DIALOG, resources, nullptr, events);
    pWindow->InsertColumn(IDC_LIST, 0, "Group", LVCFMT_LEFT, 360, 0);
    pWindow->InsertColumn(IDC_LIST, 1, "Count", LVCFMT_RIGHT, 60, 1);
    pWindow->Show(nullptr);
    QCoreApplication::processEvents();

    std::printf("%d rows\n", nRows);
    CStopwatch stopwatch;
    // Names in a scrambled order, counts spread out, so neither sort finds them sorted.
    CResultList results;
    for (int i = 0; i < nRows; ++i) {
        const unsigned nKey = static_cast<unsigned>(i) * 2654435761u;
        results.AddResult("comp.bench.group" + std::to_string(nKey % 1000003u), (nKey >> 7) % 50000);
    }
    stopwatch.Report("rows arrive");

    CListCtrl list(pWindow.get(), IDC_LIST);
    results.Show(list);
    stopwatch.Report("insert sorted by count");

    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    stopwatch.Report("fit the Count column");

    results.SortByColumn(list, 1);
    stopwatch.Report("click Count: lowest first");

    results.SortByColumn(list, 0);
    stopwatch.Report("click Group: A to Z");

    results.SortByColumn(list, 0);
    stopwatch.Report("click Group: Z to A");

    results.Clear(list, true);
    stopwatch.Report("clear");
    return 0;
}
