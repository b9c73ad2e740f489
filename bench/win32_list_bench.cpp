// The result list of the Win32 back end (the platform's list view) with many rows: 100,000
// rows added in one batch as the program adds them (records as item data, texts asked of the
// records), the Count column fitted, then sorted by count and by name with the program's
// comparator, each step timed and painted.
//
//   cmake --build BUILD --target win32_list_bench && wine BUILD/bench/win32_list_bench.exe [ROWS]
// (the x86_64 build, under Wine with a display)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "kit/ui/win32/Win32Backend.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"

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

// The texts of a row, from its record, as the main dialog gives them.
class CRecordTexts final : public CListTextSource {
public:
    std::string GetItemText(std::intptr_t nData, int nSubItem) const override
    {
        const auto* pRecord = reinterpret_cast<const CGroupRecord*>(nData);
        return nSubItem == 0 ? std::string(pRecord->Name()) : std::to_string(pRecord->Count());
    }
};

class CStopwatch {
public:
    void Report(const char* pszStep)
    {
        // The list draws again once the step returns to the message loop: that belongs to it.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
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
    const int nRows = argc > 1 ? std::atoi(argv[1]) : 100000;

    CWin32Backend backend;
    CNoEvents events;
    const CResourceTable resources{{&LIST_DIALOG, 1}, {}, {}};
    std::unique_ptr<CBackendDialog> pWindow =
        backend.CreateDialogWindow(LIST_DIALOG, resources, nullptr, events);
    pWindow->InsertColumn(IDC_LIST, 0, "Group", LVCFMT_LEFT, 360, 0);
    pWindow->InsertColumn(IDC_LIST, 1, "Count", LVCFMT_RIGHT, 60, 1);
    pWindow->Show(nullptr);

    // Names in a scrambled order, counts spread out, so neither sort finds them sorted.
    CGroupRows rows;
    for (int i = 0; i < nRows; ++i) {
        const unsigned nKey = static_cast<unsigned>(i) * 2654435761u;
        rows.Add("comp.bench.group" + std::to_string(nKey % 1000003u), (nKey >> 7) % 50000);
    }
    std::vector<std::intptr_t> data;
    for (const CGroupRecord* pRecord : rows.Records())
        data.push_back(reinterpret_cast<std::intptr_t>(pRecord));
    const CRecordTexts texts;

    std::printf("%d rows\n", nRows);
    CStopwatch stopwatch;
    stopwatch.Report("show the window");
    pWindow->InsertItems(IDC_LIST, 0, data.data(), nRows, 0, LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED, texts);
    stopwatch.Report("add rows in one batch");

    pWindow->SetColumnWidth(IDC_LIST, 1, LVSCW_AUTOSIZE);
    stopwatch.Report("fit the Count column");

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
