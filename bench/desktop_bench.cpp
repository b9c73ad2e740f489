// The desktop program on real widgets, doing one search as a user would: it starts, connects
// to the server of its profile, and once its window is up the text goes into the search box
// and "&Find" is clicked. Prints how long Find took (until the list was painted), and the
// program's memory with the empty window and after the search. bench/desktop.sh runs it.
//
//   cmake --build BUILD --target desktop_bench
//   XDG_CONFIG_HOME=DIR (holding desktop_bench.INI) BUILD/bench/desktop_bench TEXT
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include "kestrum/KestrumApp.h"
#include "kestrum/Resource.h"
#include "kit/ui/qt/QtBackend.h"
#include "kit/ui/qt/QtDialog.h"

namespace {

// "VmRSS" or "VmHWM" of this process, in KiB.
long MemoryKiB(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::string strPrefix = std::string(pszField) + ":";
    while (std::getline(status, strLine)) {
        if (strLine.rfind(strPrefix, 0) == 0)
            return std::stol(strLine.substr(strPrefix.size()));
    }
    return -1;
}

void Settle()
{
    // Layout and painting belong to the step being measured.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const std::string strText = argc > 1 ? argv[1] : "";
    CKestrumApp app;
    CQtBackend backend;

    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto& dialogs = backend.GetDialogs();
        if (dialogs.empty() || dialogs.back()->GetTemplateID() != IDD_KESTRUM_DIALOG ||
            !dialogs.back()->GetWindow()->isVisible())
            return;
        poll.stop();
        CQtDialog& main = *dialogs.back();
        Settle();
        const long nEmptyKiB = MemoryKiB("VmRSS");
        const struct mallinfo2 emptyHeap = mallinfo2();

        main.SetControlText(IDC_GROUPS, strText);
        const auto start = std::chrono::steady_clock::now();
        static_cast<QAbstractButton*>(main.GetControl(IDC_FIND))->click(); // returns after the search
        Settle();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        const long nAfterKiB = MemoryKiB("VmRSS");
        const struct mallinfo2 heap = mallinfo2();
        const int nRows = static_cast<QAbstractItemView*>(main.GetControl(IDC_LIST))->model()->rowCount();
        std::printf("rows %d\nfind_seconds %.4f\nempty_window_kib %ld\nafter_search_kib %ld\npeak_kib %ld\n"
                    "bytes_per_row %.1f\nheap_in_use_kib %zu -> %zu\nheap_free_kib %zu -> %zu\nheap_mapped_kib %zu -> %zu\n",
                    nRows, dSeconds, nEmptyKiB, nAfterKiB, MemoryKiB("VmHWM"),
                    nRows > 0 ? (nAfterKiB - nEmptyKiB) * 1024.0 / nRows : 0.0, emptyHeap.uordblks / 1024, heap.uordblks / 1024,
                    emptyHeap.fordblks / 1024, heap.fordblks / 1024, emptyHeap.hblkhd / 1024, heap.hblkhd / 1024);
        std::fflush(stdout);
        static_cast<QAbstractButton*>(main.GetControl(IDCANCEL))->click();
    });
    poll.start();
    return AfxWinMain(backend);
}
