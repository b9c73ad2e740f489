// The result list of the Qt back end with many rows: 100,000 rows added one by one as the
// program adds them (a row with its record as item data, then the two texts), then sorted by
// count and by name with the program's comparator, each step timed and painted.
//
//   cmake --build BUILD --target list_bench && QT_QPA_PLATFORM=offscreen BUILD/bench/list_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"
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

    // Names in a scrambled order, counts spread out, so neither sort finds them sorted.
    CGroupRows rows;
    for (int i = 0; i < nRows; ++i) {
        const unsigned nKey = static_cast<unsigned>(i) * 2654435761u;
        rows.Add("comp.bench.group" + std::to_string(nKey % 1000003u), (nKey >> 7) % 50000);
    }
    const auto records = rows.Records();

    std::printf("%d rows\n", nRows);
    CStopwatch stopwatch;
    for (int i = 0; i < nRows; ++i) {
        const CGroupRecord* pRecord = records[static_cast<std::size_t>(i)];
        const int nRow = pWindow->InsertItem(IDC_LIST, i, reinterpret_cast<std::intptr_t>(pRecord),
                                             i == 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                             LVIS_SELECTED | LVIS_FOCUSED);
        pWindow->SetItemText(IDC_LIST, nRow, 0, std::string(pRecord->Name()));
        pWindow->SetItemText(IDC_LIST, nRow, 1, std::to_string(pRecord->Count()));
    }
    stopwatch.Report("add rows one by one");

    SortState byCount{1, 1};
    pWindow->SortItems(IDC_LIST, CompareResults, reinterpret_cast<std::intptr_t>(&byCount));
    stopwatch.Report("sort by count, highest first");

    SortState byName{0, 1};
    pWindow->SortItems(IDC_LIST, CompareResults, reinterpret_cast<std::intptr_t>(&byName));
    stopwatch.Report("sort by name, A to Z");

    byName.m_bSortFlag = 0;
    pWindow->SortItems(IDC_LIST, CompareResults, reinterpret_cast<std::intptr_t>(&byName));
    stopwatch.Report("sort by name, Z to A");

    for (int nRow = pWindow->GetNextItem(IDC_LIST, -1, LVNI_ALL); nRow >= 0;
         nRow = pWindow->GetNextItem(IDC_LIST, nRow, LVNI_ALL))
        (void)pWindow->GetItemData(IDC_LIST, nRow);
    stopwatch.Report("walk all rows");

    pWindow->DeleteAllItems(IDC_LIST);
    stopwatch.Report("delete all rows");
    return 0;
}
