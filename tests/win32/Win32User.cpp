/*
 * Plays a user at the program's real windows from the test's thread. Start runs the program on a
 * thread of its own, with a message-only harness window beside it. OnProgramThread sends closures
 * to that window, and what the program's windows hold is read that way. Act also queues a marker
 * behind the input and waits for it, so an action returns once the program has handled what it was
 * given. Before Start and after the program's end closures are not run, and the queries give their
 * empty or zero results.
 */
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include "Win32User.h"

#include <algorithm>
#include <cctype>

#include "ScreenCapture.h"

#include "kit/ui/PumpEvents.h"
#include "kit/ui/win32/Win32Dialog.h"
#include "kit/ui/win32/Text.h"

namespace {

// Only a program that hangs ever meets this; no test waits for it on purpose.
constexpr DWORD HANG_GUARD_MS = 120000;

constexpr UINT WM_HARNESS_RUN = WM_APP + 1;    // lParam: std::function<void()>*, run at once
constexpr UINT WM_HARNESS_MARKER = WM_APP + 2; // every posted input before it has been handled
constexpr UINT WM_HARNESS_KEYS = WM_APP + 3;   // wParam: the modifier keys held from now on

// Bits of the wParam of WM_HARNESS_KEYS, so Shift with Control is 3. They are not the MK_SHIFT and
// MK_CONTROL of the mouse messages, which have other values.
constexpr WPARAM SHIFT = 1, CONTROL = 2, ALT = 4;

// A hook procedure is handed no pointer of its own, so ShowHook finds its object here. Start sets
// it before the thread exists, and the destructor clears it after the wait for the thread.
CWin32User* s_pHookUser = nullptr; // the user whose program runs (one at a time)

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

// The thread's key state as a real keyboard would leave it: the dialog manager reads Shift
// (Shift+Tab) and the others through GetKeyState.
void HoldModifiers(WPARAM nKeys)
{
    // Reading the whole table first keeps the state of the keys not named below. The table belongs
    // to the calling thread, so this has to run on the program's thread, which it does by way of
    // WM_HARNESS_KEYS.
    BYTE state[256];
    GetKeyboardState(state);
    // The high bit, 0x80, means "down". The general code and the left-hand one are set together,
    // since a real left Shift shows up under both.
    const auto set = [&state](int nKey, bool bDown) { state[nKey] = bDown ? 0x80 : 0; };
    set(VK_SHIFT, nKeys & SHIFT);
    set(VK_LSHIFT, nKeys & SHIFT);
    set(VK_CONTROL, nKeys & CONTROL);
    set(VK_LCONTROL, nKeys & CONTROL);
    set(VK_MENU, nKeys & ALT);
    set(VK_LMENU, nKeys & ALT);
    SetKeyboardState(state);
}

// Walks the backend's dialog list, which the program's thread changes as it runs, so callers have
// to be on that thread.
bool IsDialogOf(CWin32Backend& backend, HWND hWnd)
{
    for (CWin32Dialog* pDialog : backend.Dialogs())
        if (pDialog->Handle() == hWnd)
            return true;
    return false;
}

// A message box of the program's thread: a visible dialog window that is none of the kit's.
HWND FindMessageBox(CWin32Backend& backend)
{
    struct CSearch {
        CWin32Backend* m_pBackend;
        HWND m_hFound;
    } search{&backend, nullptr};
    // Enumerates the windows of the calling thread, so the answer is right only on the program's
    // thread. The callback can capture nothing and gets its search through lParam; returning FALSE
    // ends the enumeration at the first match.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<CSearch*>(lParam);
            // Room for "#32770" and its null. A longer class name is cut to 15 characters and
            // still cannot match.
            char szClass[16] = {};
            GetClassNameA(hWnd, szClass, sizeof szClass);
            if (IsWindowVisible(hWnd) && lstrcmpA(szClass, "#32770") == 0 &&
                !IsDialogOf(*pSearch->m_pBackend, hWnd)) {
                pSearch->m_hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.m_hFound;
}

// The last visible dialog in the backend's list. With A and B visible and C hidden behind them in
// the list, the answer is B; with none visible it is null.
CWin32Dialog* Front(CWin32Backend& backend)
{
    auto& dialogs = backend.Dialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (IsWindowVisible(Hwnd((*it)->Handle())))
            return *it;
    return nullptr;
}

// Template 0 stands for the front dialog. Another number finds the first visible dialog made from
// that template, even when it lies behind the front one.
CWin32Dialog* Shown(CWin32Backend& backend, int nTemplate)
{
    if (nTemplate == 0)
        return Front(backend);
    for (CWin32Dialog* pDialog : backend.Dialogs())
        if (pDialog->GetTemplateID() == nTemplate && IsWindowVisible(Hwnd(pDialog->Handle())))
            return pDialog;
    return nullptr;
}

// The front dialog when it takes input: enabled, no message box in the way.
HWND InputDialog(CWin32Backend& backend)
{
    CWin32Dialog* pFront = Front(backend);
    // The message box is looked for separately, because a box without an owner leaves the dialog
    // enabled.
    if (pFront == nullptr || !IsWindowEnabled(Hwnd(pFront->Handle())) || FindMessageBox(backend) != nullptr)
        return nullptr;
    return Hwnd(pFront->Handle());
}

// Control nID of the front dialog, when a user can reach it.
HWND UsableControl(CWin32Backend& backend, int nID)
{
    HWND hDialog = InputDialog(backend);
    HWND hControl = hDialog != nullptr ? GetDlgItem(hDialog, nID) : nullptr;
    if (hControl == nullptr || !IsWindowVisible(hControl) || !IsWindowEnabled(hControl))
        return nullptr;
    return hControl;
}

// Posted rather than sent, so the click passes through the program's own message loop in its turn.
// The coordinates are relative to the client area of hWnd.
void PostClick(HWND hWnd, int x, int y)
{
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Uses Front rather than InputDialog, so a list can still be read while a message box stands
// before it. The actions on lists therefore check InputDialog themselves.
HWND ListOf(CWin32Backend& backend, int nID)
{
    CWin32Dialog* pFront = Front(backend);
    HWND hList = pFront != nullptr ? GetDlgItem(Hwnd(pFront->Handle()), nID) : nullptr;
    char szClass[32] = {};
    if (hList != nullptr)
        GetClassNameA(hList, szClass, sizeof szClass);
    // A missing control leaves szClass empty, which fails this comparison and gives null as well.
    return lstrcmpA(szClass, WC_LISTVIEWA) == 0 ? hList : nullptr;
}

} // namespace

CWin32User::CWin32User(CTestWin32Backend& backend) : m_backend(backend)
{
    // Auto-reset and not signalled at first: a wait that succeeds takes the signal with it, so the
    // next action waits for its own marker and not for an old one.
    m_hMarker = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// The program's thread uses this object and its event, so it has to be over before either goes. A
// zero wait tells whether it still runs; WM_QUIT then ends its message loop, and the handles are
// closed after the wait.
CWin32User::~CWin32User()
{
    if (m_hThread != nullptr) {
        if (WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT) {
            PostThreadMessageW(m_nThreadId, WM_QUIT, 0, 0);
            WaitForSingleObject(m_hThread, HANG_GUARD_MS);
        }
        CloseHandle(m_hThread);
    }
    CloseHandle(m_hMarker);
    s_pHookUser = nullptr;
}

bool CWin32User::Start(std::function<int()> fnProgram)
{
    // One object runs one program: the handle is kept after the program ends, so a second Start is
    // refused.
    if (m_hThread != nullptr)
        return false;
    // The function and the hook's pointer have to be in place before CreateThread, since the new
    // thread may use them at once.
    m_fnProgram = std::move(fnProgram);
    s_pHookUser = this;
    m_hThread = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(&ThreadMain), this, 0,
                             &m_nThreadId);
    // Comes back when the program first waits for input, or when it has already ended, as
    // WaitForMarker accepts both. The program's end is told apart by IsFinished.
    return m_hThread != nullptr && WaitForMarker();
}

// Prepares the harness on the program's own thread, runs the program to its end and clears up. The
// window and the hook have to be made here: a window's messages are handled by the thread that
// created it, and the hook is set for the current thread.
unsigned long __stdcall CWin32User::ThreadMain(void* pUser)
{
    auto* pThis = static_cast<CWin32User*>(pUser);
    WNDCLASSW harnessClass{};
    harnessClass.lpfnWndProc = reinterpret_cast<WNDPROC>(&HarnessProc);
    harnessClass.hInstance = GetModuleHandleW(nullptr);
    harnessClass.lpszClassName = L"KestrumTestHarness";
    RegisterClassW(&harnessClass); // fails harmlessly once registered
    // HWND_MESSAGE makes a window that is not shown and serves for messages alone. Any message
    // loop on this thread dispatches to it, including those of modal dialogs, menus and message
    // boxes.
    HWND hHarness = CreateWindowExW(0, L"KestrumTestHarness", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    // Set after creation, so HarnessProc finds null here for the messages that CreateWindowExW
    // itself sends. That is why it tests the pointer.
    SetWindowLongPtrW(hHarness, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    pThis->m_hHarness = hHarness;
    // WH_CALLWNDPROC sees a sent message before the window's procedure does, and so catches
    // WM_SHOWWINDOW ahead of the dialog. It has to be set before the program runs, or the first
    // dialog's texts would be missed.
    pThis->m_hHook = SetWindowsHookExW(WH_CALLWNDPROC, reinterpret_cast<HOOKPROC>(&ShowHook), nullptr,
                                       GetCurrentThreadId());
    // Comes through when the program first waits for input.
    PostMessageW(hHarness, WM_HARNESS_MARKER, 0, 0);

    // The exit code is stored before the thread ends, so a test that has seen IsFinished return
    // true reads the final value.
    pThis->m_nExitCode = pThis->m_fnProgram();

    // Both are undone on this thread, because a window can be destroyed only by the thread that
    // created it.
    UnhookWindowsHookEx(static_cast<HHOOK>(pThis->m_hHook));
    DestroyWindow(hHarness);
    return 0;
}

// Runs on the program's thread whenever one of its loops dispatches. It carries out closures, lets
// markers through to the waiting test and changes the held modifiers in the order in which they
// were queued among the input.
std::intptr_t __stdcall CWin32User::HarnessProc(void* hWnd, unsigned nMessage, std::uintptr_t wParam,
                                                 std::intptr_t lParam)
{
    auto* pThis = reinterpret_cast<CWin32User*>(GetWindowLongPtrW(Hwnd(hWnd), GWLP_USERDATA));
    switch (nMessage) {
    case WM_HARNESS_RUN:
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 1;
    case WM_TIMER:
        // A timer repeats until it is killed. It is stopped first, and the marker's test below
        // sets it anew if the program is still at work: marker, 10 ms, timer, test again, and so
        // on until the event is set.
        KillTimer(Hwnd(hWnd), wParam);
        [[fallthrough]];
    case WM_HARNESS_MARKER:
        // A network operation under way handles messages between its waits: the program is
        // at work, not waiting for the user (unless the user watches the work). The marker
        // comes round again a little later.
        if (pThis != nullptr && AfxIsPumpingEvents() && !pThis->m_bWatchWork) {
            SetTimer(Hwnd(hWnd), 1, 10, nullptr);
            return 0;
        }
        // Releases the test's thread in WaitForMarker.
        if (pThis != nullptr)
            SetEvent(pThis->m_hMarker);
        return 0;
    // Arrives by post, in turn with the keys and clicks around it, so the state changes just
    // before the input it belongs to and not while earlier input is still waiting.
    case WM_HARNESS_KEYS:
        HoldModifiers(wParam);
        return 0;
    default:
        return DefWindowProcW(Hwnd(hWnd), nMessage, wParam, lParam);
    }
}

// Records the texts of a dialog's controls at the moment it is first shown, so a test can tell
// them from what the program or the user puts there later. A dialog shown again keeps its first
// record, because its handle is already in the map.
std::intptr_t __stdcall CWin32User::ShowHook(int nCode, std::uintptr_t wParam, std::intptr_t lParam)
{
    const auto* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
    CWin32User* pThis = s_pHookUser;
    // The order of the tests matters: lParam points to a CWPSTRUCT under HC_ACTION, so the code is
    // checked before pMessage is read.
    if (nCode == HC_ACTION && pThis != nullptr && pMessage->message == WM_SHOWWINDOW &&
        pMessage->wParam != FALSE && IsDialogOf(pThis->m_backend, pMessage->hwnd) &&
        !pThis->m_textsWhenShown.count(pMessage->hwnd)) {
        auto& texts = pThis->m_textsWhenShown[pMessage->hwnd];
        for (HWND hChild = GetWindow(pMessage->hwnd, GW_CHILD); hChild != nullptr;
             hChild = GetWindow(hChild, GW_HWNDNEXT)) {
            char szText[1024] = {};
            // Within one process this sends WM_GETTEXT to the control, which enters this hook
            // again. The nested call is no WM_SHOWWINDOW and passes straight on.
            GetWindowTextA(hChild, szText, sizeof szText);
            // Controls that share an ID also share an entry, and the last one walked keeps it.
            texts[GetDlgCtrlID(hChild)] = szText;
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// True when the marker came through or the program ended, since a closing click may leave nobody
// to handle the marker. False means the guard time ran out or the wait failed.
bool CWin32User::WaitForMarker()
{
    // The marker stands first because the lowest signalled index is reported: when both are
    // signalled, the event is the one consumed.
    HANDLE handles[] = {m_hMarker, m_hThread};
    const DWORD nWait = WaitForMultipleObjects(2, handles, FALSE, HANG_GUARD_MS);
    return nWait == WAIT_OBJECT_0 || nWait == WAIT_OBJECT_0 + 1;
}

// Runs fn on the program's thread and waits for it, so fn may use GetFocus, GetActiveWindow and
// the backend's list, and may capture the caller's locals by reference. False means that it did
// not run.
bool CWin32User::OnProgramThread(const std::function<void()>& fn)
{
    // WAIT_TIMEOUT is the sign of a live thread; any other result means that it has ended or
    // cannot be waited for.
    if (m_hThread == nullptr || WaitForSingleObject(m_hThread, 0) != WAIT_TIMEOUT)
        return false;
    // The thread can still end between the test above and the send. SendMessageW then returns
    // without running anything, and this flag stays false.
    bool bRan = false;
    std::function<void()> fnRun = [&] {
        fn();
        bRan = true;
    };
    // Sent, not posted: it runs as soon as the program's thread waits for messages.
    SendMessageW(Hwnd(m_hHarness), WM_HARNESS_RUN, 0, reinterpret_cast<LPARAM>(&fnRun));
    return bRan;
}

// Runs fnInput on the program's thread and, when it reports success, queues the marker right
// behind the messages it posted. Messages posted by one thread to its own queue keep their order,
// so the marker comes after the input. If the input opens a modal dialog, a menu or a message box,
// that loop dispatches the marker and the test goes on with it open. When fnInput returns false,
// nothing is waited for.
bool CWin32User::Act(std::function<bool()> fnInput)
{
    bool bPosted = false;
    if (!OnProgramThread([&] {
            bPosted = fnInput();
            if (bPosted)
                PostMessageW(Hwnd(m_hHarness), WM_HARNESS_MARKER, 0, 0);
        }))
        return false;
    return bPosted && WaitForMarker();
}

// ---- Actions.

bool CWin32User::Click(int nID)
{
    // Clicks an edit box or a button of the front dialog. Other kinds of control are refused, as
    // are hidden or disabled ones.
    return Act([&] {
        HWND hControl = UsableControl(m_backend, nID);
        if (hControl == nullptr)
            return false;
        char szClass[16] = {};
        GetClassNameA(hControl, szClass, sizeof szClass);
        RECT client{};
        GetClientRect(hControl, &client);
        // Two pixels inside the right edge lies beyond a text shorter than the box, and the caret
        // goes to the end of that text.
        if (lstrcmpiA(szClass, "Edit") == 0) { // into the box, past the end of its text
            PostClick(hControl, client.right - 2, client.bottom / 2);
            return true;
        }
        // Group boxes are of the class Button too and differ only in the type bits of their style,
        // so the class name alone would let them through.
        if (lstrcmpiA(szClass, "Button") != 0 ||
            (GetWindowLongW(hControl, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
            return false;
        // The middle of the client area: a button of 75 by 23 is clicked at 37, 11.
        PostClick(hControl, client.right / 2, client.bottom / 2);
        return true;
    });
}

bool CWin32User::Type(int nID, std::string_view strText)
{
    return TypeWide(nID, WideFromCp1252(strText));
}

bool CWin32User::TypeUtf8(int nID, std::string_view strText)
{
    // UTF-8 never needs more UTF-16 units than it has bytes (two bytes become one unit, four
    // become two), so the byte count is room enough. The string is cut to the real length
    // afterwards.
    std::wstring strWide(strText.size(), L'\0');
    const int nWide = MultiByteToWideChar(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()),
                                          strWide.data(), static_cast<int>(strWide.size()));
    // The conversion returns 0 for empty text or on failure; the box is then clicked and nothing
    // is typed.
    strWide.resize(static_cast<std::size_t>(std::max(nWide, 0)));
    return TypeWide(nID, strWide);
}

bool CWin32User::TypeWide(int nID, const std::wstring& strText)
{
    // Clicks into the box first, which gives it the focus and sets the caret, then posts one
    // WM_CHAR for each UTF-16 unit. The text is added to what the box holds; Clear has to come
    // first to replace it.
    return Act([&] {
        HWND hControl = UsableControl(m_backend, nID);
        // Stays empty when the control cannot be used, so the class test below refuses that case
        // too.
        char szClass[16] = {};
        if (hControl != nullptr)
            GetClassNameA(hControl, szClass, sizeof szClass);
        if (lstrcmpiA(szClass, "Edit") != 0)
            return false;
        RECT client{};
        GetClientRect(hControl, &client);
        PostClick(hControl, client.right - 2, client.bottom / 2);
        for (wchar_t ch : strText)
            PostMessageW(hControl, WM_CHAR, ch, 1);
        return true;
    });
}

bool CWin32User::Clear(int nID)
{
    // Empties an edit box by input: a click for the focus, a selection of everything and the
    // Delete key. The box's own change notices reach the program as they would for a user.
    return Act([&] {
        HWND hControl = UsableControl(m_backend, nID);
        char szClass[16] = {};
        if (hControl != nullptr)
            GetClassNameA(hControl, szClass, sizeof szClass);
        // A read-only box would ignore the Delete key, so it is refused here instead of reporting
        // a success that changed nothing.
        if (lstrcmpiA(szClass, "Edit") != 0 || (GetWindowLongW(hControl, GWL_STYLE) & ES_READONLY))
            return false;
        RECT client{};
        GetClientRect(hControl, &client);
        PostClick(hControl, client.right - 2, client.bottom / 2);
        PostMessageW(hControl, EM_SETSEL, 0, -1); // as a drag across the whole text
        PostMessageW(hControl, WM_KEYDOWN, VK_DELETE, 1);
        // A key release carries bits 30 and 31 (the key was down, and is going up), which is what
        // 3u << 30 sets.
        PostMessageW(hControl, WM_KEYUP, VK_DELETE, 1 | (3u << 30));
        return true;
    });
}

// Sends one key to the window with the focus, between two harness messages that press and release
// the modifiers. Tab, Enter and Escape take effect through the program's dialog loop.
bool CWin32User::Press(EKey eKey, bool bShift, bool bCtrl, bool bAlt)
{
    return Act([&] {
        HWND hDialog = InputDialog(m_backend);
        if (hDialog == nullptr)
            return false;
        // The focus as the program's thread has it. When it is nowhere in the front dialog, the
        // dialog itself gets the key.
        HWND hFocus = GetFocus();
        if (hFocus == nullptr || (hFocus != hDialog && !IsChild(hDialog, hFocus)))
            hFocus = hDialog;
        const UINT nKey = static_cast<UINT>(eKey);
        const WPARAM nKeys = (bShift ? SHIFT : 0) | (bCtrl ? CONTROL : 0) | (bAlt ? ALT : 0);
        HWND hHarness = Hwnd(m_hHarness);
        PostMessageW(hHarness, WM_HARNESS_KEYS, nKeys, 0);
        // Bit 29 of a key message says that Alt is held.
        const LPARAM lAltBit = bAlt ? (1 << 29) : 0;
        // Digits count as letters here, because a mnemonic may be a digit too.
        const bool bLetter = (nKey >= 'A' && nKey <= 'Z') || (nKey >= '0' && nKey <= '9');
        // Letters go in lower case, as typed without Shift: 'A' (65) becomes 'a' (97), while '1'
        // stays as it is. No WM_SYSKEYDOWN goes with it, since the message loop's TranslateMessage
        // could make a second WM_SYSCHAR of that.
        if (bAlt && bLetter) {
            // What the keyboard's Alt+letter becomes: the dialog manager's mnemonic message.
            PostMessageW(hFocus, WM_SYSCHAR, nKey >= 'A' && nKey <= 'Z' ? nKey + ('a' - 'A') : nKey,
                         1 | lAltBit);
        } else {
            PostMessageW(hFocus, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, nKey, 1 | lAltBit);
            PostMessageW(hFocus, bAlt ? WM_SYSKEYUP : WM_KEYUP, nKey, 1 | lAltBit | (3u << 30));
        }
        // Queued behind the key, so the modifiers are let go after it has been handled.
        PostMessageW(hHarness, WM_HARNESS_KEYS, 0, 0);
        return true;
    });
}

// Clicks a column's heading, which belongs to the header window inside the list and not to the
// list itself. The click is therefore posted to the header, in its coordinates.
bool CWin32User::ClickColumn(int nID, int nColumn)
{
    return Act([&] {
        if (InputDialog(m_backend) == nullptr)
            return false;
        HWND hList = ListOf(m_backend, nID);
        HWND hHeader = hList != nullptr ? reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0)) : nullptr;
        RECT item{};
        if (hHeader == nullptr || !SendMessageW(hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&item)))
            return false;
        // A user clicks the part of the heading that shows: a column that runs past the
        // list's right edge is clicked in the middle of what is visible of it.
        RECT client{};
        GetClientRect(hHeader, &client);
        // For a heading from 300 to 420 in a header 350 wide, what shows runs from 300 to 350, and
        // the click falls at 325. A heading wholly out of sight gives a negative width and fails
        // the test below.
        const LONG nLeft = std::max(item.left, client.left), nRight = std::min(item.right, client.right);
        if (nRight - nLeft < 8)
            return false; // out of sight: a user would scroll first
        PostClick(hHeader, (nLeft + nRight) / 2, (item.top + item.bottom) / 2);
        return true;
    });
}

namespace {

// Where a user clicks row nRow of hList: in its label (nRow -1: just below the last row).
bool RowPoint(HWND hList, int nRow, POINT& at)
{
    const int nRows = static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    // An empty list has no last row to click below, so -1 fails on it.
    if (nRow >= nRows || (nRow < 0 && nRows == 0))
        return false;
    RECT row{};
    // LVM_GETITEMRECT reads the wanted part of the row from this field before it fills the
    // rectangle.
    row.left = LVIR_LABEL;
    if (!SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow >= 0 ? nRow : nRows - 1),
                      reinterpret_cast<LPARAM>(&row)))
        return false;
    // With a label from 20 to 120 across and 40 to 58 down, the row is clicked at 70, 49. For -1
    // and the same label as the last row, the point is 25, 64.
    at = nRow >= 0 ? POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2} : POINT{row.left + 5, row.bottom + 6};
    RECT client{};
    GetClientRect(hList, &client);
    // Refuses a point below the visible area: a row further down the list, or no free room under
    // the last row.
    return at.y < client.bottom;
}

// The popup menu window on screen (class #32768), or null.
HWND OpenPopupMenu()
{
    // FindWindowW also finds hidden windows, so visibility is tested as well.
    HWND hPopup = FindWindowW(L"#32768", nullptr);
    return hPopup != nullptr && IsWindowVisible(hPopup) ? hPopup : nullptr;
}

} // namespace

bool CWin32User::ClickRow(int nID, int nRow, bool bShift, bool bCtrl)
{
    return Act([&] {
        // A negative row is refused before RowPoint, which would take it for the blank space below
        // the rows.
        if (InputDialog(m_backend) == nullptr || nRow < 0)
            return false;
        HWND hList = ListOf(m_backend, nID);
        POINT at{};
        if (hList == nullptr || !RowPoint(hList, nRow, at))
            return false;
        HWND hHarness = Hwnd(m_hHarness);
        // The modifiers travel twice: as flags in the mouse messages and as the thread's key
        // state, because a control may consult either.
        const WPARAM nFlags = (bShift ? MK_SHIFT : 0) | (bCtrl ? MK_CONTROL : 0);
        PostMessageW(hHarness, WM_HARNESS_KEYS, (bShift ? SHIFT : 0) | (bCtrl ? CONTROL : 0), 0);
        // This closure runs on the program's thread, so both messages are queued before either is
        // handled. A control that waits for the release while it handles the press finds it there.
        PostMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON | nFlags, MAKELPARAM(at.x, at.y));
        PostMessageW(hList, WM_LBUTTONUP, nFlags, MAKELPARAM(at.x, at.y));
        PostMessageW(hHarness, WM_HARNESS_KEYS, 0, 0);
        return true;
    });
}

bool CWin32User::DoubleClickRow(int nID, int nRow)
{
    // Posts four messages, of which the third replaces a second WM_LBUTTONDOWN. A window gets its
    // double click from that message, and posting it leaves the system's double-click time out of
    // play.
    return Act([&] {
        if (InputDialog(m_backend) == nullptr || nRow < 0)
            return false;
        HWND hList = ListOf(m_backend, nID);
        POINT at{};
        if (hList == nullptr || !RowPoint(hList, nRow, at))
            return false;
        // What the platform makes of two quick clicks: the second press a double click.
        const LPARAM lAt = MAKELPARAM(at.x, at.y);
        PostMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, lAt);
        PostMessageW(hList, WM_LBUTTONUP, 0, lAt);
        PostMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON, lAt);
        PostMessageW(hList, WM_LBUTTONUP, 0, lAt);
        return true;
    });
}

bool CWin32User::RightClick(int nID, int nRow)
{
    // Row -1 is allowed here and clicks the blank space below the rows. A context menu opened by
    // the click runs its own loop, which dispatches the marker, so this returns with the menu
    // open.
    return Act([&] {
        if (InputDialog(m_backend) == nullptr)
            return false;
        HWND hList = ListOf(m_backend, nID);
        POINT at{};
        if (hList == nullptr || !RowPoint(hList, nRow, at))
            return false;
        PostMessageW(hList, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(hList, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        return true;
    });
}

// Reads the open popup menu, and gives an empty list when none is open. The menu's loop dispatches
// sent messages, so the closure runs while the menu waits.
std::vector<CPopupMenuEntry> CWin32User::PopupEntries()
{
    std::vector<CPopupMenuEntry> entries;
    OnProgramThread([&] {
        HWND hPopup = OpenPopupMenu();
        // MN_GETHMENU asks the popup's window for the menu it shows.
        HMENU hMenu = hPopup != nullptr ? reinterpret_cast<HMENU>(SendMessageW(hPopup, MN_GETHMENU, 0, 0)) : nullptr;
        const int nCount = hMenu != nullptr ? GetMenuItemCount(hMenu) : 0;
        for (int i = 0; i < nCount; ++i) {
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
            GetMenuItemInfoA(hMenu, static_cast<UINT>(i), TRUE, &info);
            // Added before the separator test, so a separator leaves a default entry and the
            // indices stay those of the menu.
            CPopupMenuEntry& entry = entries.emplace_back();
            if (info.fType & MFT_SEPARATOR)
                continue;
            entry.m_nCommand = info.wID;
            // MFS_DISABLED has the same value as MFS_GRAYED, and either of its bits set counts as
            // disabled.
            entry.m_bEnabled = (info.fState & MFS_DISABLED) == 0;
            char szText[256] = {};
            GetMenuStringA(hMenu, static_cast<UINT>(i), szText, sizeof szText, MF_BYPOSITION);
            entry.m_strText = szText;
        }
    });
    return entries;
}

bool CWin32User::ChoosePopupEntry(unsigned nCommand)
{
    // By the entry's mnemonic, as a user types it into the open menu.
    char chMnemonic = 0;
    for (const CPopupMenuEntry& entry : PopupEntries()) {
        const std::size_t nAmp = entry.m_strText.find('&');
        // An ampersand at the very end has no letter after it and gives no mnemonic.
        if (entry.m_nCommand == nCommand && entry.m_bEnabled && nAmp != std::string::npos && nAmp + 1 < entry.m_strText.size())
            chMnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(entry.m_strText[nAmp + 1])));
    }
    // Covers a closed menu, a command not in it, a disabled entry and one without a mnemonic. For
    // "&Copy" the letter is 'c'.
    if (chMnemonic == 0)
        return false;
    return Act([chMnemonic] {
        HWND hPopup = OpenPopupMenu();
        if (hPopup == nullptr)
            return false;
        // The menu's loop reads the keys of the whole thread, whichever window they are for.
        PostMessageW(GetFocus() != nullptr ? GetFocus() : hPopup, WM_CHAR, static_cast<WPARAM>(chMnemonic), 1);
        return true;
    });
}

bool CWin32User::AnswerFileDialog(const std::string& strPath)
{
    return Act([&] {
        // The common file dialog: a dialog of the program's thread that is none of the kit's,
        // with a file-name box (cmb13 in the Explorer style, else edt1).
        HWND hDialog = GetActiveWindow();
        if (hDialog == nullptr || IsDialogOf(m_backend, hDialog))
            return false;
        HWND hName = GetDlgItem(hDialog, cmb13);
        if (hName == nullptr)
            hName = GetDlgItem(hDialog, edt1);
        HWND hSave = GetDlgItem(hDialog, IDOK);
        // Both controls have to be there before anything is touched, so a refusal leaves the
        // dialog as it was.
        if (hName == nullptr || hSave == nullptr)
            return false;
        std::wstring strWide(strPath.size(), L'\0');
        strWide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, strPath.data(),
                                                                    static_cast<int>(strPath.size()), strWide.data(),
                                                                    static_cast<int>(strWide.size()))));
        // The name is set in one go and replaces whatever the dialog proposed; the button is then
        // clicked by post like any other.
        SetWindowTextW(hName, strWide.c_str());
        RECT client{};
        GetClientRect(hSave, &client);
        PostClick(hSave, client.right / 2, client.bottom / 2);
        return true;
    });
}

// Empty when the active window is one of the kit's dialogs or there is none.
std::string CWin32User::FileDialogTitle()
{
    std::string strTitle;
    OnProgramThread([&] {
        HWND hDialog = GetActiveWindow();
        if (hDialog == nullptr || IsDialogOf(m_backend, hDialog))
            return;
        wchar_t szTitle[256] = {};
        GetWindowTextW(hDialog, szTitle, 256);
        strTitle = Cp1252FromWide(szTitle);
    });
    return strTitle;
}

bool CWin32User::DismissPopup()
{
    return Act([] {
        if (OpenPopupMenu() == nullptr)
            return false;
        // Ends the menu of the calling thread, so it has to be called on the program's thread. The
        // marker then comes through once the menu's loop is over.
        EndMenu(); // what Escape or a click elsewhere does: the menu closes, choosing nothing
        return true;
    });
}

// Runs on the test's own thread, since the clipboard is shared by all programs, and works after
// the program has ended too. The text comes back as UTF-8; it is empty when the clipboard cannot
// be opened or holds no text.
std::string CWin32User::ClipboardText()
{
    std::wstring strWide;
    if (OpenClipboard(nullptr)) {
        if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* pszText = static_cast<const wchar_t*>(GlobalLock(hData))) {
                // Copied while the memory is locked. The handle stays the clipboard's property and
                // must not be freed here.
                strWide = pszText;
                GlobalUnlock(hData);
            }
        }
        CloseClipboard();
    }
    // The platform's CR LF read as LF.
    std::string strText;
    // Every CR is dropped, so "a\r\nb" reads as "a\nb".
    for (const char ch : Utf8FromWide(strWide))
        if (ch != '\r')
            strText += ch;
    return strText;
}

// Sends a command only when the front dialog's system menu lists it; SendSysCommand alone sends
// any number.
bool CWin32User::ChooseMenuEntry(unsigned nCommand)
{
    bool bFound = false;
    for (const CUserMenuEntry& entry : SystemMenu())
        bFound = bFound || (!entry.m_bSeparator && entry.m_nCommand == nCommand);
    return bFound && SendSysCommand(nCommand);
}

bool CWin32User::SendSysCommand(unsigned nCommand)
{
    return Act([&] {
        HWND hDialog = InputDialog(m_backend);
        if (hDialog == nullptr)
            return false;
        PostMessageW(hDialog, WM_SYSCOMMAND, nCommand, 0);
        return true;
    });
}

// nButton is the button's ID, such as IDYES. A box without that button is left alone and the
// answer is false.
bool CWin32User::AnswerMessageBox(int nButton)
{
    return Act([&] {
        HWND hBox = FindMessageBox(m_backend);
        if (hBox == nullptr || GetDlgItem(hBox, nButton) == nullptr)
            return false;
        PostClick(GetDlgItem(hBox, nButton), 4, 4);
        return true;
    });
}

// ---- What the user sees.

void CWin32User::WatchWork(bool bWatch)
{
    // While set, markers pass in the middle of network work, and an action returns with that work
    // still going on. Clearing it makes the marker below wait until the work is over.
    m_bWatchWork = bWatch;
    // No input: the marker alone, through once the program is idle. When it cannot be sent,
    // the program is ending: its thread's end is waited for.
    if (!bWatch && !Act([] { return true; }) && m_hThread != nullptr)
        WaitForSingleObject(m_hThread, HANG_GUARD_MS);
}

bool CWin32User::IsFinished()
{
    // Also false before Start, when there is no thread to ask.
    return m_hThread != nullptr && WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0;
}

int CWin32User::ExitCode()
{
    return m_nExitCode;
}

// The templates of the visible dialogs, in the order of the backend's list, so the last one is
// what ActiveDialog gives.
std::vector<int> CWin32User::OpenDialogs()
{
    std::vector<int> dialogs;
    OnProgramThread([&] {
        for (CWin32Dialog* pDialog : m_backend.Dialogs())
            if (IsWindowVisible(Hwnd(pDialog->Handle())))
                dialogs.push_back(pDialog->GetTemplateID());
    });
    return dialogs;
}

int CWin32User::ActiveDialog()
{
    int nTemplate = 0;
    OnProgramThread([&] {
        if (CWin32Dialog* pFront = Front(m_backend))
            nTemplate = pFront->GetTemplateID();
    });
    return nTemplate;
}

bool CWin32User::IsDialogEnabled(int nTemplate)
{
    bool bEnabled = false;
    OnProgramThread([&] {
        CWin32Dialog* pDialog = Shown(m_backend, nTemplate);
        bEnabled = pDialog != nullptr && IsWindowEnabled(Hwnd(pDialog->Handle()));
    });
    return bEnabled;
}

std::string CWin32User::WindowPixels()
{
    std::string strPixels;
    OnProgramThread([&] {
        // The leading :: picks the free function; without it the member of the same name would
        // hide it.
        if (CWin32Dialog* pFront = Front(m_backend))
            strPixels = ::WindowPixels(pFront->Handle());
    });
    return strPixels;
}

// Finds the label a control is read with: the nearest earlier sibling that is a text. The search
// goes backwards through the dialog's order of controls, so a label has to stand before its
// control.
std::string CWin32User::LabelName(int nID)
{
    std::string strName;
    OnProgramThread([&] {
        CWin32Dialog* pFront = Front(m_backend);
        HWND hControl = pFront != nullptr ? GetDlgItem(Hwnd(pFront->Handle()), nID) : nullptr;
        for (HWND hWnd = hControl != nullptr ? GetWindow(hControl, GW_HWNDPREV) : nullptr; hWnd != nullptr;
             hWnd = GetWindow(hWnd, GW_HWNDPREV)) {
            char szClass[32] = {};
            GetClassNameA(hWnd, szClass, sizeof szClass);
            const LONG nStyle = GetWindowLongA(hWnd, GWL_STYLE);
            // An icon is of the class Static too but names nothing, so the search passes over it.
            if (lstrcmpiA(szClass, "Static") == 0 && (nStyle & SS_TYPEMASK) != SS_ICON) {
                char szText[256] = {};
                GetWindowTextA(hWnd, szText, sizeof szText);
                strName = TextWithoutMarks(szText);
                return;
            }
            // A control that starts a group and is itself a tab stop ends the search, and the name
            // stays empty. Otherwise a control further on would take a label from beyond that
            // group.
            if ((nStyle & (WS_GROUP | WS_TABSTOP)) == (WS_GROUP | WS_TABSTOP))
                return;
        }
    });
    return strName;
}

bool CWin32User::HidesFocusRectangle()
{
    LRESULT nState = 0;
    OnProgramThread([&] {
        if (CWin32Dialog* pFront = Front(m_backend))
            nState = SendMessageA(Hwnd(pFront->Handle()), WM_QUERYUISTATE, 0, 0);
    });
    // Without a front dialog nState is still 0, which reads as "not hidden".
    return (nState & UISF_HIDEFOCUS) != 0;
}

std::string CWin32User::Text(int nID, int nTemplate)
{
    std::string strText;
    OnProgramThread([&] {
        if (CWin32Dialog* pDialog = Shown(m_backend, nTemplate)) {
            char szText[4096] = {};
            GetDlgItemTextA(Hwnd(pDialog->Handle()), nID, szText, sizeof szText);
            strText = szText;
        }
    });
    return strText;
}

std::vector<CUserControlPlace> CWin32User::ControlPlaces()
{
    std::vector<CUserControlPlace> places;
    OnProgramThread([&] {
        CWin32Dialog* pFront = Front(m_backend);
        if (pFront == nullptr)
            return;
        HWND hDialog = Hwnd(pFront->Handle());
        for (HWND hChild = GetWindow(hDialog, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(hChild, &rect);
            // The rectangle is handed over as two points and turns from screen coordinates into
            // those of the dialog's client area.
            MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rect), 2);
            // An ID of -1 can be reported in its 16-bit form, 0xFFFF; it is given here under the
            // name used in the resources.
            places.push_back({GetDlgCtrlID(hChild) == 0xFFFF ? IDC_STATIC : GetDlgCtrlID(hChild), rect.left, rect.top,
                              rect.right, rect.bottom});
        }
    });
    return places;
}

CSize CWin32User::ClientSize()
{
    CSize size;
    OnProgramThread([&] {
        if (CWin32Dialog* pFront = Front(m_backend))
            size = pFront->GetClientSize();
    });
    return size;
}

std::string CWin32User::Tooltip(int nID, int nTemplate)
{
    std::string strText;
    OnProgramThread([&] {
        if (CWin32Dialog* pDialog = Shown(m_backend, nTemplate))
            strText = pDialog->GetControlTooltip(nID);
    });
    return strText;
}

std::string CWin32User::TextWhenShown(int nID)
{
    std::string strText;
    OnProgramThread([&] {
        if (CWin32Dialog* pFront = Front(m_backend)) {
            // The hook writes this map on the program's thread, and it is read on the same thread
            // here, so no lock is needed.
            const auto it = m_textsWhenShown.find(pFront->Handle());
            if (it != m_textsWhenShown.end() && it->second.count(nID))
                strText = it->second.at(nID);
        }
    });
    return strText;
}

int CWin32User::Check(int nID)
{
    int nCheck = 0;
    OnProgramThread([&] {
        // A box in the third, indeterminate state counts as 0, like an unchecked one.
        if (CWin32Dialog* pFront = Front(m_backend))
            nCheck = IsDlgButtonChecked(Hwnd(pFront->Handle()), nID) == BST_CHECKED ? 1 : 0;
    });
    return nCheck;
}

int CWin32User::Focus()
{
    int nFocus = 0;
    OnProgramThread([&] {
        CWin32Dialog* pFront = Front(m_backend);
        HWND hFocus = GetFocus();
        if (pFront == nullptr || hFocus == nullptr || !IsChild(Hwnd(pFront->Handle()), hFocus))
            return;
        // The focus may lie deeper than the dialog's own controls, as with the edit field inside a
        // combo box. The climb ends at the control that has an ID in the dialog, and IsChild above
        // makes sure there is one.
        while (GetParent(hFocus) != Hwnd(pFront->Handle()))
            hFocus = GetParent(hFocus);
        nFocus = GetDlgCtrlID(hFocus);
    });
    return nFocus;
}

std::vector<std::vector<std::string>> CWin32User::Rows(int nID)
{
    std::vector<std::vector<std::string>> rows;
    OnProgramThread([&] {
        HWND hList = ListOf(m_backend, nID);
        if (hList == nullptr)
            return;
        HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
        // The header is asked for the columns, because the list has no message of its own that
        // counts them.
        const int nColumns = static_cast<int>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0));
        const int nRows = static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int nRow = 0; nRow < nRows; ++nRow) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
                wchar_t szText[1024] = {};
                LVITEMW item{};
                item.iSubItem = nColumn;
                item.pszText = szText;
                item.cchTextMax = 1024;
                SendMessageW(hList, LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
                row.push_back(Cp1252FromWide(szText));
            }
        }
    });
    return rows;
}

std::vector<unsigned> CWin32User::RowStates(int nID)
{
    std::vector<unsigned> states;
    OnProgramThread([&] {
        HWND hList = ListOf(m_backend, nID);
        const int nRows = hList != nullptr ? static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
        // One value for each row, made of LVIS_FOCUSED (1) and LVIS_SELECTED (2): a row that is
        // both gives 3.
        for (int nRow = 0; nRow < nRows; ++nRow)
            states.push_back(static_cast<unsigned>(
                SendMessageW(hList, LVM_GETITEMSTATE, nRow, LVIS_SELECTED | LVIS_FOCUSED)));
    });
    return states;
}

std::vector<CUserColumn> CWin32User::Columns(int nID)
{
    std::vector<CUserColumn> columns;
    OnProgramThread([&] {
        HWND hList = ListOf(m_backend, nID);
        // Runs without a count: LVM_GETCOLUMNA fails for the first index past the last column,
        // which ends the loop.
        for (int nColumn = 0; hList != nullptr; ++nColumn) {
            char szHeading[256] = {};
            LVCOLUMNA column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
            column.pszText = szHeading;
            column.cchTextMax = sizeof szHeading;
            if (!SendMessageA(hList, LVM_GETCOLUMNA, nColumn, reinterpret_cast<LPARAM>(&column)))
                break;
            // The mask leaves the alignment alone, without the image and other flags: 0 is left, 1
            // right and 2 centred.
            columns.push_back({szHeading, column.fmt & LVCFMT_JUSTIFYMASK, column.cx});
        }
    });
    return columns;
}

std::vector<CUserMenuEntry> CWin32User::SystemMenu()
{
    std::vector<CUserMenuEntry> entries;
    OnProgramThread([&] {
        CWin32Dialog* pFront = Front(m_backend);
        // FALSE asks for the dialog's own copy of the menu, with the program's additions; TRUE
        // would reset it to the standard one.
        HMENU hMenu = pFront != nullptr ? GetSystemMenu(Hwnd(pFront->Handle()), FALSE) : nullptr;
        const int nCount = hMenu != nullptr ? GetMenuItemCount(hMenu) : 0;
        for (int i = 0; i < nCount; ++i) {
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID;
            GetMenuItemInfoA(hMenu, static_cast<UINT>(i), TRUE, &info);
            CUserMenuEntry& entry = entries.emplace_back();
            entry.m_bSeparator = (info.fType & MFT_SEPARATOR) != 0;
            if (entry.m_bSeparator)
                continue;
            entry.m_nCommand = info.wID;
            char szText[256] = {};
            GetMenuStringA(hMenu, static_cast<UINT>(i), szText, sizeof szText, MF_BYPOSITION);
            entry.m_strText = szText;
        }
    });
    return entries;
}

bool CWin32User::IsMessageBoxOpen()
{
    bool bOpen = false;
    OnProgramThread([&] { bOpen = FindMessageBox(m_backend) != nullptr; });
    return bOpen;
}

std::string CWin32User::MessageBoxText()
{
    std::string strText;
    OnProgramThread([&] {
        if (HWND hBox = FindMessageBox(m_backend)) {
            char szText[1024] = {};
            GetDlgItemTextA(hBox, 0xFFFF, szText, sizeof szText); // the box's text
            strText = szText;
        }
    });
    return strText;
}

std::vector<CTestWin32Backend::CHelpRequest> CWin32User::HelpRequests()
{
    std::vector<CTestWin32Backend::CHelpRequest> requests;
    // Copied on the program's thread, so the test's list is not touched by requests that come
    // later.
    OnProgramThread([&] { requests = m_backend.m_helpRequests; });
    return requests;
}

void* CWin32User::FrontWindow()
{
    void* hWnd = nullptr;
    OnProgramThread([&] {
        if (CWin32Dialog* pFront = Front(m_backend))
            hWnd = pFront->Handle();
    });
    return hWnd;
}

// ---- A news: association for a test.

namespace {

// The association under root's classes: the user's own (HKCU), or the machine's (HKLM), which
// is where Wine's shell looks.
bool WriteNewsAssociation(HKEY hRoot, const std::string& strCommand)
{
    HKEY hKey = nullptr;
    // Creating the innermost key creates the missing ones above it too, so the "news" key is
    // already there when it is opened below.
    if (RegCreateKeyExA(hRoot, "Software\\Classes\\news\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    const bool bCommand = RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strCommand.c_str()),
                                         static_cast<DWORD>(strCommand.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    if (!bCommand ||
        RegCreateKeyExA(hRoot, "Software\\Classes\\news", 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
            ERROR_SUCCESS)
        return false;
    // What makes the key a URL scheme's rather than a file type's.
    const bool bMade = RegSetValueExA(hKey, "URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1) ==
                       ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bMade;
}

} // namespace

CNewsAssociation::CNewsAssociation(const std::string& strCommand)
{
    const bool bUser = WriteNewsAssociation(HKEY_CURRENT_USER, strCommand);
    const bool bMachine = WriteNewsAssociation(HKEY_LOCAL_MACHINE, strCommand);
    // One of the two is enough: a user without the rights to write the machine's classes still
    // gets the association under the user's own.
    m_bMade = bUser || bMachine;
}

void CNewsAssociation::Remove()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\news");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\news");
}

// ---- Window sizes, control places, the list's scrolling, arrow and tips.

bool CWin32User::Resize(CSize clientSize)
{
    // Takes the size of the client area, as ClientSize gives it. A dialog without a sizing border
    // is refused, since a user could not drag it.
    return Act([&] {
        HWND hDialog = InputDialog(m_backend);
        if (hDialog == nullptr || !(GetWindowLongW(hDialog, GWL_STYLE) & WS_THICKFRAME))
            return false;
        // Grows the client rectangle by the borders and the caption. With borders of 8 and a
        // caption of 23, a client area of 400 by 300 becomes -8, -31, 408, 308, and so a window of
        // 416 by 339.
        RECT frame{0, 0, clientSize.cx, clientSize.cy};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hDialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hDialog, GWL_EXSTYLE)));
        SetWindowPos(hDialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    });
}

bool CWin32User::ResizeColumn(int nID, int nColumn, int nWidth)
{
    return Act([&] {
        HWND hList = InputDialog(m_backend) != nullptr ? ListOf(m_backend, nID) : nullptr;
        return hList != nullptr &&
               SendMessageW(hList, LVM_SETCOLUMNWIDTH, nColumn, MAKELPARAM(nWidth, 0)) != FALSE;
    });
}

bool CWin32User::ScrollList(int nID, int nTopRow, int nScrollX)
{
    return Act([&] {
        HWND hList = InputDialog(m_backend) != nullptr ? ListOf(m_backend, nID) : nullptr;
        // An empty list is refused even for row 0.
        if (hList == nullptr || nTopRow >= SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0))
            return false;
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(hList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        // LVM_SCROLL takes distances, not positions, so the present place is subtracted. From top
        // row 2 to 5 with rows 17 high it moves down by 51 pixels; from 30 to 100 sideways it
        // moves by 70.
        const int nTop = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
        // Report view scrolls by pixels sideways, and by rows of the given height up and down.
        SendMessageW(hList, LVM_SCROLL, static_cast<WPARAM>(nScrollX - GetScrollPos(hList, SB_HORZ)),
                     (nTopRow - nTop) * (row.bottom - row.top));
        return true;
    });
}

CRect CWin32User::ControlRect(int nID)
{
    CRect rect;
    // Gives the same coordinates as ControlPlaces, for one control; a missing one leaves the
    // rectangle as constructed.
    OnProgramThread([&] {
        CWin32Dialog* pFront = Front(m_backend);
        HWND hControl = pFront != nullptr ? GetDlgItem(Hwnd(pFront->Handle()), nID) : nullptr;
        if (hControl == nullptr)
            return;
        RECT place{};
        GetWindowRect(hControl, &place);
        MapWindowPoints(nullptr, Hwnd(pFront->Handle()), reinterpret_cast<POINT*>(&place), 2);
        rect = CRect{place.left, place.top, place.right, place.bottom};
    });
    return rect;
}

CUserListView CWin32User::ListView(int nID)
{
    CUserListView view;
    OnProgramThread([&] {
        HWND hList = ListOf(m_backend, nID);
        if (hList == nullptr)
            return;
        HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
        const int nColumns = static_cast<int>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0));
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            SendMessageW(hHeader, HDM_GETITEMW, nColumn, reinterpret_cast<LPARAM>(&item));
            // The sort arrow is a flag in the heading's format. Without one, the view keeps its
            // default sort column.
            if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
                view.m_nSortColumn = nColumn;
                view.m_bSortAscending = (item.fmt & HDF_SORTUP) != 0;
            }
        }
        view.m_nTopRow = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
        view.m_nScrollX = GetScrollPos(hList, SB_HORZ);
    });
    return view;
}

// Moves the mouse over a cell and waits for the tip. The result is empty when the cell cannot be
// reached or no tip with text appears in time.
std::string CWin32User::ListTip(int nID, int nRow, int nColumn)
{
    // The mouse comes over the cell and rests there.
    const bool bMoved = Act([&] {
        HWND hList = InputDialog(m_backend) != nullptr ? ListOf(m_backend, nID) : nullptr;
        RECT cell{};
        // LVM_GETSUBITEMRECT reads the column from top and the wanted part from left before it
        // fills the rectangle.
        cell.top = nColumn;
        cell.left = LVIR_LABEL;
        if (hList == nullptr || !SendMessageW(hList, LVM_GETSUBITEMRECT, nRow, reinterpret_cast<LPARAM>(&cell)))
            return false;
        RECT client{};
        GetClientRect(hList, &client);
        const POINT at{(std::max(cell.left, client.left) + std::min(cell.right, client.right)) / 2,
                       (cell.top + cell.bottom) / 2};
        POINT screen = at;
        ClientToScreen(hList, &screen);
        // The real pointer is moved as well as the message posted, because a tooltip may check
        // where the pointer is.
        SetCursorPos(screen.x, screen.y);
        PostMessageW(hList, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        return true;
    });
    if (!bMoved)
        return {};
    // Whatever tip of the program's windows shows now.
    std::string strTip;
    // Looks at once and then after each pause of 50 ms, up to 20 looks, so the pauses come to 950
    // ms at most. The sleep is on the test's thread, which leaves the program free to run the
    // tip's timer.
    for (int i = 0; i < 20 && strTip.empty(); ++i) {
        if (i > 0)
            Sleep(50);
        OnProgramThread([&] {
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND hWnd, LPARAM lParam) -> BOOL {
                    wchar_t szClass[64] = {};
                    GetClassNameW(hWnd, szClass, 64);
                    if (lstrcmpiW(szClass, TOOLTIPS_CLASSW) != 0 || !IsWindowVisible(hWnd))
                        return TRUE;
                    wchar_t szText[2048] = {};
                    // The first visible tip ends the enumeration whether or not it has text.
                    // Without text strTip stays empty, and the outer loop looks again.
                    if (GetWindowTextW(hWnd, szText, 2048) > 0)
                        *reinterpret_cast<std::string*>(lParam) = Cp1252FromWide(szText);
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&strTip));
        });
    }
    return strTip;
}
