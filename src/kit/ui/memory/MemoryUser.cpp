/*
 * Plays a user's session against dialogs that belong to a program running on a second thread. The
 * two threads share the back end's state, its action queue and its record lists, guarded by one
 * mutex and signalled through one condition variable. An action takes the lock with Look, checks
 * what a user could reach, then hands a closure to Post, which marks the program busy and waits
 * for it to come to rest. The lock is held from the check to the posting, so the program cannot
 * change the screen in between. Reading functions use Look alone and return copies or plain
 * pointers.
 */
#include "kit/ui/memory/MemoryUser.h"

#include "kit/ui/AutoCheck.h"

#include <algorithm>
#include <chrono>

#include "kit/ui/EditRules.h"

namespace {

// Only a program that hangs ever meets this; no test waits for it on purpose.
constexpr auto HANG_GUARD = std::chrono::minutes(5);

// Compares plain ASCII ranges, so the locale has no say and a negative char, such as a UTF-8 byte
// where char is signed, fails all three tests.
bool IsLetterOrDigit(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// Key codes for letters are those of the capitals, so 'g' becomes 'g' - 'a' + 'A' = 'G' before the
// cast to EKey. Digits pass unchanged.
char UpperCase(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Puts one typed or pasted character into the focused edit box, replacing a selection.
// False when the box refused it.
bool PutChar(CMemoryControl& control, char ch)
{
    // Tested before the selection is touched: a refused character must leave the selected text as
    // it was.
    if (!AcceptsTypedChar(control.m_pTemplate->m_dwStyle, ch))
        return false;
    // The flag stands for the whole text, so the first accepted character wipes it and the next
    // ones append. With "old" selected, typing "ab" gives "a", then "ab".
    if (control.m_bTextSelected) {
        control.m_strText.clear();
        control.m_bTextSelected = false;
    }
    control.m_strText += ch;
    return true;
}

// A typed key: the character, then the box's EN_CHANGE.
void TypeChar(CMemoryDialog& dialog, CMemoryControl& control, char ch)
{
    // A refused character changes nothing and so sends no notification; three accepted ones send
    // three, unlike a paste, which sends one.
    if (PutChar(control, ch))
        dialog.NotifyChange(control);
}

// Types each character: the dialog manager sees every key first, as on a real screen; what
// it leaves goes into the focused edit box, if one has the focus.
void TypeIntoFocus(CMemoryDialog& dialog, const std::string& strText)
{
    for (char ch : strText) {
        // Letters and digits are offered as keys first, and one that OnKeyDown takes never reaches
        // the edit box. Other characters, such as a space or a dot, skip this step.
        if (IsLetterOrDigit(ch) && dialog.Events().OnKeyDown(CKeyPress{static_cast<EKey>(UpperCase(ch))}))
            continue;
        // Looked up again for each character, because the handling of the one before may have
        // moved the focus. With no edit box focused the character is dropped.
        CMemoryControl* pFocus = dialog.FindControl(dialog.GetFocus());
        if (pFocus != nullptr && IsEdit(*pFocus->m_pTemplate))
            TypeChar(dialog, *pFocus, ch);
    }
}

} // namespace

CMemoryUser::CMemoryUser(CMemoryBackend& backend) : m_backend(backend) {}

CMemoryUser::~CMemoryUser()
{
    // Without a started thread there is nothing to stop, and join on such a thread would throw.
    if (!m_thread.joinable())
        return;
    {
        // The lock must be released before the join below: the program's thread needs the same
        // mutex to record its end, so holding it here would block both threads for good.
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        m_backend.m_bAbort = true;
    }
    m_backend.m_cv.notify_all();
    m_thread.join();
}

// Returns true once the program waits for input or has already ended, and false when a program was
// started before or the wait runs out.
bool CMemoryUser::Start(std::function<int()> fnProgram)
{
    // A thread stays joinable after its function has returned, until it is joined in the
    // destructor. One user object therefore runs one program, and assigning over a joinable
    // std::thread would terminate the process.
    if (m_thread.joinable())
        return false;
    m_thread = std::thread([this, fnProgram = std::move(fnProgram)] {
        // Runs without the mutex, as the program and this user take turns with it; only the result
        // is stored under the lock.
        const int nExitCode = fnProgram();
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        // The code is stored before the state turns to Finished, both under one lock, so whoever
        // sees Finished also sees the final exit code.
        m_nExitCode = nExitCode;
        m_backend.m_eState = CMemoryBackend::EState::Finished;
        m_backend.m_cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_backend.m_mutex);
    return WaitWhileBusy(lock);
}

// Expects the lock held and returns with it held; wait_for gives it up only while sleeping, which
// is what lets the program go on. False means that the time ran out before the program came to
// rest.
bool CMemoryUser::WaitWhileBusy(std::unique_lock<std::mutex>& lock)
{
    if (!m_bWatchWork) {
        // Pumping is left out here: a user who does not watch waits right through the program's
        // network work until it is idle or has ended.
        return m_backend.m_cv.wait_for(lock, HANG_GUARD, [this] {
            return m_backend.m_eState == CMemoryBackend::EState::Waiting ||
                   m_backend.m_eState == CMemoryBackend::EState::Finished;
        });
    }
    ++m_backend.m_nWatchers; // a program pumping events during a network wait holds still
    const bool bWaiting = m_backend.m_cv.wait_for(lock, HANG_GUARD, [this] {
        return m_backend.m_eState != CMemoryBackend::EState::Busy;
    });
    // The count is lowered under the lock and then announced, so a program holding still for this
    // watcher can check it again. It cannot get on before the caller releases the lock, so the
    // caller still sees a screen at rest.
    --m_backend.m_nWatchers;
    m_backend.m_cv.notify_all();
    return bWaiting;
}

// The outcome of the wait is dropped and the lock is returned in either case; Post tests the state
// for itself before it queues anything. Callers keep the returned lock for as long as they use
// dialogs or controls.
std::unique_lock<std::mutex> CMemoryUser::Look()
{
    std::unique_lock<std::mutex> lock(m_backend.m_mutex);
    WaitWhileBusy(lock);
    return lock;
}

// True says that the program came to rest after the action was queued, not that the action had an
// effect: typing a character the box refuses still returns true.
bool CMemoryUser::Post(std::unique_lock<std::mutex>& lock, std::function<void()> fnAction)
{
    const auto eState = m_backend.m_eState;
    // A finished program would not run the action any more. One that pumps events takes it only
    // while the user watches.
    if (eState != CMemoryBackend::EState::Waiting && !(m_bWatchWork && eState == CMemoryBackend::EState::Pumping))
        return false;
    m_backend.m_actions.push_back(std::move(fnAction));
    // Must be set before the wait below. If the state still read Waiting, the wait would end at
    // once and the caller would look at the screen before the action had run.
    m_backend.m_eState = CMemoryBackend::EState::Busy;
    m_backend.m_cv.notify_all();
    return WaitWhileBusy(lock);
}

// The newest window is last in the list, so the search runs backwards and passes over hidden
// windows. Null when none is shown.
CMemoryDialog* CMemoryUser::Front()
{
    for (auto it = m_backend.m_windows.rbegin(); it != m_backend.m_windows.rend(); ++it)
        if ((*it)->IsVisible())
            return *it;
    return nullptr;
}

// Zero stands for the dialog in front. For another number the search starts at the oldest window,
// so of two shown dialogs with the same template the older one is found.
CMemoryDialog* CMemoryUser::FindShown(int nTemplate)
{
    if (nTemplate == 0)
        return Front();
    for (CMemoryDialog* pDialog : m_backend.m_windows)
        if (pDialog->IsVisible() && pDialog->Template().m_nID == nTemplate)
            return pDialog;
    return nullptr;
}

// Gathers the conditions for mouse input to one control: no message box or popup menu open, and
// both the front window and the control enabled. Visibility is read from the template's style, the
// enabled state from the control itself.
CMemoryControl* CMemoryUser::UsableControl(int nID)
{
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr || !pDialog->IsWindowEnabled() || IsModalUp())
        return nullptr;
    CMemoryControl* pControl = pDialog->FindControl(nID);
    if (pControl == nullptr || !pControl->m_bEnabled || !(pControl->m_pTemplate->m_dwStyle & WS_VISIBLE))
        return nullptr;
    return pControl;
}

// Row numbers start at 0, so a list of three rows takes 0 to 2. An empty list has no usable row.
CMemoryControl* CMemoryUser::UsableRow(int nID, int nRow)
{
    CMemoryControl* pControl = UsableControl(nID);
    if (pControl == nullptr || pControl->m_pTemplate->m_eClass != EControlClass::ListView || nRow < 0 ||
        nRow >= static_cast<int>(pControl->m_rows.size()))
        return nullptr;
    return pControl;
}

// Used by Paste and Clear. Type asks only for an edit box and leaves the decision on each
// character to AcceptsTypedChar.
bool CMemoryUser::IsWritableEdit(int nID)
{
    const CMemoryControl* pControl = UsableControl(nID);
    return pControl != nullptr && IsEdit(*pControl->m_pTemplate) &&
           !(pControl->m_pTemplate->m_dwStyle & ES_READONLY);
}

// ---- Actions.

bool CMemoryUser::Click(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pControl = UsableControl(nID);
    // Labels, icons and group boxes take no click, so the user is told that it was impossible.
    if (pControl == nullptr || IsStaticText(*pControl->m_pTemplate) ||
        IsStaticIcon(*pControl->m_pTemplate) || IsGroupBox(*pControl->m_pTemplate))
        return false;
    CMemoryDialog* pDialog = Front();
    // The closure carries the number rather than the control and looks it up again after the focus
    // has moved.
    return Post(lock, [pDialog, nID] {
        pDialog->FocusByMouse(nID);
        CMemoryControl* pClicked = pDialog->FindControl(nID);
        const CControlTemplate& control = *pClicked->m_pTemplate;
        // ApplyAutoCheck wants the control's position, found by pointer subtraction: the fourth
        // control gives 3. This holds only while m_pTemplate points into this dialog's own
        // m_controls. The call comes before BN_CLICKED so that the program's handler finds the new
        // check state.
        ApplyAutoCheck(*pDialog, pDialog->Template(),
                       static_cast<int>(pClicked->m_pTemplate - pDialog->Template().m_controls.data()));
        // Edit boxes and lists end here with the focus alone; no click command is sent for them.
        if (IsPushButton(control) || IsCheckable(control))
            pDialog->Events().OnCommand(nID, BN_CLICKED);
    });
}

bool CMemoryUser::Type(int nID, std::string_view strText)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pControl = UsableControl(nID);
    if (pControl == nullptr || !IsEdit(*pControl->m_pTemplate))
        return false;
    CMemoryDialog* pDialog = Front();
    // The closure owns a copy of the text, so it does not depend on the buffer behind the caller's
    // string_view.
    return Post(lock, [pDialog, nID, strText = std::string(strText)] {
        pDialog->FocusByMouse(nID);
        TypeIntoFocus(*pDialog, strText);
    });
}

// Needs no control, only an enabled front dialog with nothing modal over it. Even with no focus
// set, letters and digits still reach the dialog as keys.
bool CMemoryUser::TypeKeys(std::string_view strText)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr || !pDialog->IsWindowEnabled() || IsModalUp())
        return false;
    return Post(lock, [pDialog, strText = std::string(strText)] { TypeIntoFocus(*pDialog, strText); });
}

bool CMemoryUser::Paste(int nID, std::string_view strText)
{
    std::unique_lock<std::mutex> lock = Look();
    if (!IsWritableEdit(nID))
        return false;
    CMemoryDialog* pDialog = Front();
    return Post(lock, [pDialog, nID, strText = std::string(strText)] {
        pDialog->FocusByMouse(nID);
        CMemoryControl& control = *pDialog->FindControl(nID);
        // A box without ES_MULTILINE gets only what FirstLine keeps of the text; a multi-line box
        // gets all of it.
        const std::string strKept =
            (control.m_pTemplate->m_dwStyle & ES_MULTILINE) ? strText : FirstLine(strText);
        // PutChar stands on the left of || on purpose: with bChanged first, the short circuit
        // would stop inserting after the first accepted character. Refused characters are skipped
        // one by one, so if the box refuses 'x', pasting "1x2" adds "12".
        bool bChanged = false;
        for (char ch : strKept)
            bChanged = PutChar(control, ch) || bChanged;
        if (bChanged) // one change for the whole paste
            pDialog->NotifyChange(control);
    });
}

bool CMemoryUser::Clear(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    if (!IsWritableEdit(nID))
        return false;
    CMemoryDialog* pDialog = Front();
    return Post(lock, [pDialog, nID] {
        pDialog->FocusByMouse(nID);
        CMemoryControl& control = *pDialog->FindControl(nID);
        // Deleting from an empty box changes nothing, so no notification is sent, though Clear
        // still returns true.
        if (control.m_strText.empty())
            return;
        control.m_strText.clear();
        pDialog->NotifyChange(control);
    });
}

bool CMemoryUser::Press(EKey eKey, bool bShift, bool bCtrl, bool bAlt)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr || !pDialog->IsWindowEnabled() || IsModalUp())
        return false;
    return Post(lock, [pDialog, key = CKeyPress{eKey, bShift, bCtrl, bAlt}] {
        // The dialog sees the key first, and what it takes goes no further. The rest of the
        // closure is the default behaviour of the focused control.
        if (pDialog->Events().OnKeyDown(key))
            return;
        // What the focused control itself does with a key the dialog manager left alone.
        CMemoryControl* pFocus = pDialog->FindControl(pDialog->GetFocus());
        if (pFocus != nullptr && pFocus->m_pTemplate->m_eClass == EControlClass::ListView) {
            // A list asks for its context menu on Shift+F10 and the Menu key; the others
            // it reports, for the program to act on first.
            const int nList = pFocus->m_pTemplate->m_nID;
            // Shift+F10 must come without Ctrl or Alt, while the Menu key works with or without
            // Shift. The point (-1, -1) is the platform's mark for a menu asked for by keyboard,
            // which has no pointer position; RightClick passes a real point and false instead.
            if ((key.m_eKey == EKey::F10 && key.m_bShift && !key.m_bCtrl && !key.m_bAlt) ||
                (key.m_eKey == EKey::Apps && !key.m_bCtrl && !key.m_bAlt))
                pDialog->Events().OnContextMenu(nList, CPoint{-1, -1}, true);
            else
                pDialog->Events().OnListKeyDown(nList, key);
            return;
        }
        // Outside lists only Space has an effect of its own. Pressing a letter here does not type
        // it into an edit box; Type and TypeKeys do that.
        if (pFocus == nullptr || key.m_eKey != EKey::Space || key.m_bAlt || key.m_bCtrl)
            return;
        const CControlTemplate& control = *pFocus->m_pTemplate;
        ApplyAutoCheck(*pDialog, pDialog->Template(),
                       static_cast<int>(pFocus->m_pTemplate - pDialog->Template().m_controls.data()));
        // Space clicks a button or box just as the mouse does, again after the check state is
        // applied, and in an edit box it is an ordinary character.
        if (IsPushButton(control) || IsCheckable(control))
            pDialog->Events().OnCommand(control.m_nID, BN_CLICKED);
        else if (IsEdit(control))
            TypeChar(*pDialog, *pFocus, ' ');
    });
}

bool CMemoryUser::ClickColumn(int nID, int nColumn)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pControl = UsableControl(nID);
    if (pControl == nullptr || pControl->m_pTemplate->m_eClass != EControlClass::ListView ||
        nColumn < 0 || nColumn >= static_cast<int>(pControl->m_columns.size()))
        return false;
    CMemoryDialog* pDialog = Front();
    // The rows are not reordered here; the click is only reported, and any sorting is up to the
    // program's handler.
    return Post(lock, [pDialog, nID, nColumn] { pDialog->Events().OnColumnClick(nID, nColumn); });
}

bool CMemoryUser::IsModalUp() const
{
    return m_backend.m_bMessageBoxOpen || m_backend.m_bPopupOpen;
}

namespace {

// A click on a row, as a list with several selected rows takes it: alone it selects only
// that row, Ctrl adds or removes it, Shift selects from the focused row to it. The clicked
// row takes the focus; bKeepSelected (a right click) leaves a selection that holds it.
void ClickListRow(CMemoryControl& list, int nRow, bool bShift, bool bCtrl, bool bKeepSelected)
{
    std::vector<CMemoryRow>& rows = list.m_rows;
    // Starting from the clicked row means that Shift with no focused row selects just that row.
    // The focus must be read before the second loop, which clears it.
    int nAnchor = nRow;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].m_nState & LVIS_FOCUSED)
            nAnchor = i;
    // Read before the loop below, which may change the state of this very row.
    const bool bWasSelected = (rows[nRow].m_nState & LVIS_SELECTED) != 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        unsigned& nState = rows[i].m_nState;
        nState &= ~LVIS_FOCUSED;
        // With five rows and the focus on row 1, Shift and a click on row 3 select 1 to 3 and
        // clear 0 and 4; with Ctrl held too, 0 and 4 keep their state. The focus then moves to row
        // 3, so a further Shift click on row 4 selects only 3 and 4.
        if (bShift) {
            const bool bIn = i >= std::min(nAnchor, nRow) && i <= std::max(nAnchor, nRow);
            nState = bIn ? (nState | LVIS_SELECTED) : (bCtrl ? nState : nState & ~LVIS_SELECTED);
        } else if (bCtrl) {
            if (i == nRow)
                nState ^= LVIS_SELECTED;
        } else if (!(bKeepSelected && bWasSelected)) {
            // Skipped when a right click hits a selected row, so a context menu can act on the
            // whole selection. Otherwise the clicked row becomes the only selected one.
            nState = i == nRow ? (nState | LVIS_SELECTED) : (nState & ~LVIS_SELECTED);
        }
    }
    // Set after the loop has cleared the mark everywhere, so exactly one row has the focus, even
    // if Ctrl has just deselected it.
    rows[nRow].m_nState |= LVIS_FOCUSED;
}

} // namespace

bool CMemoryUser::ClickRow(int nID, int nRow, bool bShift, bool bCtrl)
{
    std::unique_lock<std::mutex> lock = Look();
    // Checked before posting because ClickListRow indexes the rows with nRow and makes no range
    // check of its own.
    if (UsableRow(nID, nRow) == nullptr)
        return false;
    CMemoryDialog* pDialog = Front();
    return Post(lock, [pDialog, nID, nRow, bShift, bCtrl] {
        pDialog->FocusByMouse(nID);
        ClickListRow(*pDialog->FindControl(nID), nRow, bShift, bCtrl, false);
    });
}

bool CMemoryUser::DoubleClickRow(int nID, int nRow)
{
    std::unique_lock<std::mutex> lock = Look();
    if (UsableRow(nID, nRow) == nullptr)
        return false;
    CMemoryDialog* pDialog = Front();
    return Post(lock, [pDialog, nID, nRow] {
        // The first click of the two selects, as on a real list.
        pDialog->FocusByMouse(nID);
        ClickListRow(*pDialog->FindControl(nID), nRow, false, false, false);
        // Reported after the selection is made, so a handler that asks for the selected row finds
        // nRow.
        pDialog->Events().OnItemDoubleClick(nID, nRow);
    });
}

bool CMemoryUser::RightClick(int nID, int nRow)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pControl = UsableControl(nID);
    // There is no lower limit on nRow: a negative number means a click beside the rows, which
    // leaves selection and row focus alone. That is also the one click an empty list accepts.
    if (pControl == nullptr || pControl->m_pTemplate->m_eClass != EControlClass::ListView ||
        nRow >= static_cast<int>(pControl->m_rows.size()))
        return false;
    CMemoryDialog* pDialog = Front();
    return Post(lock, [pDialog, nID, nRow] {
        pDialog->FocusByMouse(nID);
        if (nRow >= 0)
            ClickListRow(*pDialog->FindControl(nID), nRow, false, false, true);
        // The point moves down 16 for each row: row 3 gives 100 + 16 * 3 = 148, and a negative row
        // counts as 0 and gives 100.
        pDialog->Events().OnContextMenu(nID, CPoint{100, 100 + 16 * std::max(nRow, 0)}, false);
    });
}

std::optional<CMemoryPopupMenu> CMemoryUser::PopupMenu()
{
    std::unique_lock<std::mutex> lock = Look();
    // The flag must be tested first: the list of menus may be empty, and back() on an empty vector
    // is undefined. While the flag is set, the last record is the open menu.
    if (!m_backend.m_bPopupOpen)
        return std::nullopt;
    return m_backend.m_popupMenus.back();
}

std::vector<CPopupMenuEntry> CMemoryUser::PopupEntries()
{
    std::unique_lock<std::mutex> lock = Look();
    return m_backend.m_bPopupOpen ? m_backend.m_popupMenus.back().m_entries : std::vector<CPopupMenuEntry>();
}

bool CMemoryUser::ChoosePopupEntry(unsigned nCommand)
{
    std::unique_lock<std::mutex> lock = Look();
    if (!m_backend.m_bPopupOpen)
        return false;
    // Command 0 never matches, because 0 is the answer DismissPopup gives for a menu closed
    // without a choice.
    bool bEnabled = false;
    for (const CPopupMenuEntry& entry : m_backend.m_popupMenus.back().m_entries)
        bEnabled = bEnabled || (entry.m_nCommand == nCommand && nCommand != 0 && entry.m_bEnabled);
    if (!bEnabled)
        return false; // a disabled entry takes no click
    CMemoryBackend* pBackend = &m_backend;
    // The closure plays the part of the closing menu: it leaves the answer first and then clears
    // the flag that marks the menu as open.
    return Post(lock, [pBackend, nCommand] {
        pBackend->m_nPopupAnswer = nCommand;
        pBackend->m_bPopupOpen = false;
    });
}

bool CMemoryUser::DismissPopup()
{
    std::unique_lock<std::mutex> lock = Look();
    if (!m_backend.m_bPopupOpen)
        return false;
    CMemoryBackend* pBackend = &m_backend;
    return Post(lock, [pBackend] {
        // Zero tells the program that nothing was chosen.
        pBackend->m_nPopupAnswer = 0;
        pBackend->m_bPopupOpen = false;
    });
}

std::string CMemoryUser::Clipboard()
{
    return Copy(&CMemoryBackend::m_strClipboard);
}

std::vector<std::string> CMemoryUser::OpenedUrls()
{
    return Copy(&CMemoryBackend::m_openedUrls);
}

std::vector<CMemoryFileRequest> CMemoryUser::FileRequests()
{
    return Copy(&CMemoryBackend::m_fileRequests);
}

bool CMemoryUser::ChooseMenuEntry(unsigned nCommand)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr || !pDialog->IsWindowEnabled() || IsModalUp())
        return false;
    // Separators are passed over, so a command number that only a separator carries is not found.
    // SendSysCommand leaves this whole search out and sends the command as given.
    bool bFound = false;
    for (const CMemoryMenuEntry& entry : pDialog->SystemMenu())
        bFound = bFound || (!entry.m_bSeparator && entry.m_nCommand == nCommand);
    if (!bFound)
        return false;
    return Post(lock, [pDialog, nCommand] { pDialog->Events().OnSysCommand(nCommand, 0); });
}

bool CMemoryUser::SendSysCommand(unsigned nCommand)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr || !pDialog->IsWindowEnabled() || IsModalUp())
        return false;
    return Post(lock, [pDialog, nCommand] { pDialog->Events().OnSysCommand(nCommand, 0); });
}

bool CMemoryUser::AnswerMessageBox(int nButton)
{
    std::unique_lock<std::mutex> lock = Look();
    if (!m_backend.m_bMessageBoxOpen)
        return false;
    // The mask keeps the button set and drops the icon and other flags: MB_YESNO | MB_ICONQUESTION
    // becomes MB_YESNO, which takes IDYES or IDNO and refuses IDOK. A set other than the two named
    // below takes IDOK alone.
    const unsigned nButtons = m_backend.m_messageBoxes.back().m_nType & MB_TYPEMASK;
    const bool bOffered = nButtons == MB_OKCANCEL ? (nButton == IDOK || nButton == IDCANCEL)
                          : nButtons == MB_YESNO  ? (nButton == IDYES || nButton == IDNO)
                                                  : nButton == IDOK;
    if (!bOffered)
        return false;
    CMemoryBackend* pBackend = &m_backend;
    return Post(lock, [pBackend, nButton] {
        pBackend->m_nMessageBoxAnswer = nButton;
        pBackend->m_bMessageBoxOpen = false;
    });
}

// Asks only for a shown dialog; a disabled window or an open message box does not prevent
// painting. The dialog is left iconic afterwards.
bool CMemoryUser::PaintMinimised(CSize clientSize)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr)
        return false;
    return Post(lock, [pDialog, clientSize] {
        pDialog->SetIconic(true, clientSize);
        // The record is emptied before OnPaint, so what LastPaint returns later belongs to this
        // painting alone.
        pDialog->LastPaint() = CMemoryPaint{};
        const bool bPainted = pDialog->Events().OnPaint();
        pDialog->LastPaint().m_bProgramPainted = bPainted;
    });
}

const CIcon* CMemoryUser::QueryDragIcon()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    if (pDialog == nullptr)
        return nullptr;
    const CIcon* pIcon = nullptr;
    // If Post refuses the action, the pointer keeps its null and the caller gets the same answer
    // as for a dialog without a drag icon.
    Post(lock, [pDialog, &pIcon] { pIcon = pDialog->Events().OnQueryDragIcon(); });
    return pIcon;
}

bool CMemoryUser::Resize(CSize clientSize)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    // WS_THICKFRAME is the style of a sizable frame; without it there is no edge for the user to
    // drag.
    if (pDialog == nullptr || !(pDialog->Template().m_dwStyle & WS_THICKFRAME))
        return false;
    return Post(lock, [pDialog, clientSize] { pDialog->Resize(clientSize); });
}

bool CMemoryUser::ScrollList(int nID, int nTopRow, int nScrollX)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pList = UsableControl(nID);
    // The max with 1 lets an empty list accept row 0 as its top, so scrolling back to the start
    // works there too. A list of five rows takes 0 to 4.
    if (pList == nullptr || pList->m_pTemplate->m_eClass != EControlClass::ListView || nTopRow < 0 ||
        nTopRow >= std::max<int>(1, static_cast<int>(pList->m_rows.size())) || nScrollX < 0)
        return false;
    // Only the list's own scroll position is written; the program gets no event for it.
    return Post(lock, [pList, nTopRow, nScrollX] {
        pList->m_nTopRow = nTopRow;
        pList->m_nScrollX = nScrollX;
    });
}

bool CMemoryUser::ResizeColumn(int nID, int nColumn, int nWidth)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryControl* pList = UsableControl(nID);
    // A width of 0 is accepted and hides the column's contents without removing the column.
    if (pList == nullptr || pList->m_pTemplate->m_eClass != EControlClass::ListView || nColumn < 0 ||
        nColumn >= static_cast<int>(pList->m_columns.size()) || nWidth < 0)
        return false;
    return Post(lock, [pList, nColumn, nWidth] { pList->m_columns[static_cast<std::size_t>(nColumn)].m_nWidth = nWidth; });
}

// ---- What the user sees.

void CMemoryUser::WatchWork(bool bWatch)
{
    // Set before the Look below, so that turning the watch off already waits by the stricter rule
    // and passes over a pumping program. The lock Look returns is dropped at once.
    m_bWatchWork = bWatch;
    if (!bWatch)
        Look(); // until the program is idle or has ended
}

bool CMemoryUser::IsFinished()
{
    std::unique_lock<std::mutex> lock = Look();
    return m_backend.m_eState == CMemoryBackend::EState::Finished;
}

// Reads 0 until the program has ended, so 0 alone does not prove success; IsFinished tells the two
// cases apart.
int CMemoryUser::ExitCode()
{
    std::unique_lock<std::mutex> lock = Look();
    return m_nExitCode;
}

std::vector<int> CMemoryUser::OpenDialogs()
{
    std::unique_lock<std::mutex> lock = Look();
    std::vector<int> dialogs;
    for (CMemoryDialog* pDialog : m_backend.m_windows)
        if (pDialog->IsVisible())
            dialogs.push_back(pDialog->Template().m_nID);
    return dialogs;
}

int CMemoryUser::ActiveDialog()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->Template().m_nID : 0;
}

// A dialog that is not shown counts as not enabled.
bool CMemoryUser::IsDialogEnabled(int nTemplate)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = FindShown(nTemplate);
    return pDialog != nullptr && pDialog->IsWindowEnabled();
}

// With a template number this also reads a dialog lying behind the front one. No such dialog gives
// an empty string, the same as an empty control.
std::string CMemoryUser::Text(int nID, int nTemplate)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = FindShown(nTemplate);
    return pDialog != nullptr ? pDialog->GetControlText(nID) : std::string();
}

std::string CMemoryUser::Tooltip(int nID, int nTemplate)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = FindShown(nTemplate);
    return pDialog != nullptr ? pDialog->GetControlTooltip(nID) : std::string();
}

std::string CMemoryUser::TextWhenShown(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->TextWhenShown(nID) : std::string();
}

// Returns 0 when no dialog is shown, the same value as an unchecked box.
int CMemoryUser::Check(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->GetCheck(nID) : 0;
}

bool CMemoryUser::IsEnabled(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr && pDialog->IsControlEnabled(nID);
}

int CMemoryUser::Focus()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->GetFocus() : 0;
}

// fnProject runs under the lock and its results are collected by value, so they stay valid once
// the program goes on. The body can stand in this source file because the template is private and
// its callers are here. No dialog or no such control gives an empty vector.
template <class TValue, class TProject>
std::vector<TValue> CMemoryUser::EachRow(int nID, TProject fnProject)
{
    std::unique_lock<std::mutex> lock = Look();
    std::vector<TValue> values;
    CMemoryDialog* pDialog = Front();
    if (const CMemoryControl* pList = pDialog != nullptr ? pDialog->FindControl(nID) : nullptr)
        for (const CMemoryRow& row : pList->m_rows)
            values.push_back(fnProject(row));
    return values;
}

std::vector<std::vector<std::string>> CMemoryUser::Rows(int nID)
{
    return EachRow<std::vector<std::string>>(nID, [](const CMemoryRow& row) { return row.m_texts; });
}

// Counts batches, not rows: a hundred rows added in one batch raise it by one.
int CMemoryUser::RowInserts(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    const CMemoryControl* pList = pDialog != nullptr ? pDialog->FindControl(nID) : nullptr;
    return pList != nullptr ? pList->m_nBatchInserts : 0;
}

std::vector<std::intptr_t> CMemoryUser::RowData(int nID)
{
    return EachRow<std::intptr_t>(nID, [](const CMemoryRow& row) { return row.m_nData; });
}

std::vector<unsigned> CMemoryUser::RowStates(int nID)
{
    return EachRow<unsigned>(nID, [](const CMemoryRow& row) { return row.m_nState; });
}

std::vector<CMemoryColumn> CMemoryUser::Columns(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    const CMemoryControl* pList = pDialog != nullptr ? pDialog->FindControl(nID) : nullptr;
    return pList != nullptr ? pList->m_columns : std::vector<CMemoryColumn>();
}

std::vector<CMemoryMenuEntry> CMemoryUser::SystemMenu()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->SystemMenu() : std::vector<CMemoryMenuEntry>();
}

const CIcon* CMemoryUser::Icon(bool bBig)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->Icon(bBig) : nullptr;
}

// The index counts controls of every kind in the template, not just icons; a control without an
// icon gives null.
const CIcon* CMemoryUser::StaticIcon(int nIndex)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    // Static icons have no number of their own, so they are found by template position.
    if (pDialog == nullptr || nIndex < 0 || nIndex >= pDialog->ControlCount())
        return nullptr;
    return pDialog->ControlAt(nIndex).m_pIcon;
}

std::vector<std::pair<unsigned, std::intptr_t>> CMemoryUser::DefaultSysCommands()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->DefaultSysCommands()
                              : std::vector<std::pair<unsigned, std::intptr_t>>();
}

CMemoryPaint CMemoryUser::LastPaint()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->LastPaint() : CMemoryPaint{};
}

std::vector<CMemoryMessageBox> CMemoryUser::MessageBoxes()
{
    return Copy(&CMemoryBackend::m_messageBoxes);
}

// Copy waits for the program to come to rest first, so a box opened by the previous action is
// already seen.
bool CMemoryUser::IsMessageBoxOpen()
{
    return Copy(&CMemoryBackend::m_bMessageBoxOpen);
}

std::vector<CMemoryHelpRequest> CMemoryUser::HelpRequests()
{
    return Copy(&CMemoryBackend::m_helpRequests);
}

std::vector<CMemoryBrowserRequest> CMemoryUser::BrowserRequests()
{
    return Copy(&CMemoryBackend::m_browserRequests);
}

std::vector<bool> CMemoryUser::CursorChanges()
{
    return Copy(&CMemoryBackend::m_cursorChanges);
}

bool CMemoryUser::IsWaitCursor()
{
    return Copy(&CMemoryBackend::m_bWaitCursor);
}

std::vector<std::string> CMemoryUser::ScreenLog()
{
    return Copy(&CMemoryBackend::m_screenLog);
}

CSize CMemoryUser::ClientSize()
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->GetClientSize() : CSize{};
}

CRect CMemoryUser::ControlRect(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    return pDialog != nullptr ? pDialog->GetControlRect(nID) : CRect{};
}

CMemoryListView CMemoryUser::ListView(int nID)
{
    std::unique_lock<std::mutex> lock = Look();
    CMemoryDialog* pDialog = Front();
    const CMemoryControl* pList = pDialog != nullptr ? pDialog->FindControl(nID) : nullptr;
    if (pList == nullptr)
        return {};
    // The values fill CMemoryListView in the order of its members. The last two are both int, so
    // swapping them would compile without complaint. With no list found, the defaults above stand:
    // sort column -1 and no scrolling.
    return {pList->m_nSortColumn, pList->m_bSortAscending, pList->m_nTopRow, pList->m_nScrollX};
}
