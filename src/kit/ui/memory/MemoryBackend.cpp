/*
 * Plays the desktop in memory: requests are recorded in lists and answered from preset results,
 * and queued actions take the user's part. The program's thread takes actions from the queue under
 * the mutex and runs them after releasing it. Run, MessageBox and RunPopupMenu each loop over
 * WaitForAction, so a box opened by an action waits inside the loop that ran the action. An abort
 * makes WaitForAction return an empty function, which ends each of these loops.
 */
#include "kit/ui/memory/MemoryBackend.h"

#include "kit/ui/memory/MemoryDialog.h"

CMemoryBackend::CMemoryBackend() = default;
CMemoryBackend::~CMemoryBackend() = default;

std::unique_ptr<CBackendDialog> CMemoryBackend::CreateDialogWindow(
    const CDialogTemplate& dialogTemplate, const CResourceTable& resources, CBackendDialog* pOwner,
    CDialogEvents& events)
{
    // The cast is unchecked: pOwner must be null or a CMemoryDialog.
    return std::make_unique<CMemoryDialog>(*this, dialogTemplate, resources,
                                           static_cast<CMemoryDialog*>(pOwner), events);
}

int CMemoryBackend::MessageBox(CBackendDialog* pOwner, const std::string& strText,
                               const std::string& strCaption, unsigned nType)
{
    CMemoryMessageBox box;
    box.m_strText = strText;
    box.m_strCaption = strCaption;
    box.m_nType = nType;
    // 0 records a box without an owner.
    box.m_nOwnerTemplate =
        pOwner != nullptr ? static_cast<CMemoryDialog*>(pOwner)->Template().m_nID : 0;
    m_messageBoxes.push_back(box);
    m_screenLog.push_back("message box");
    m_bMessageBoxOpen = true;
    m_nMessageBoxAnswer = 0;
    // Actions run here until one clears the flag; one that leaves it set only sends the loop round
    // again.
    while (m_bMessageBoxOpen) {
        std::function<void()> fnAction = WaitForAction();
        if (!fnAction) { // the user has gone: the box goes away as if cancelled
            m_bMessageBoxOpen = false;
            m_nMessageBoxAnswer = IDCANCEL;
            break;
        }
        fnAction();
    }
    return m_nMessageBoxAnswer;
}

bool CMemoryBackend::ShowHelp(const std::string& strHelpPath, unsigned nContext)
{
    m_helpRequests.push_back({strHelpPath, nContext});
    m_screenLog.push_back("help " + std::to_string(nContext));
    return m_bHelpAvailable;
}

bool CMemoryBackend::OpenInBrowser(const std::string& strPath, const std::string& strSection)
{
    m_browserRequests.push_back({strPath, strSection});
    m_screenLog.push_back("browser " + strSection);
    return m_bBrowserAvailable;
}

void CMemoryBackend::SetWaitCursor(bool bWait)
{
    m_bWaitCursor = bWait;
    m_cursorChanges.push_back(bWait);
    m_screenLog.push_back(bWait ? "wait cursor" : "normal cursor");
}

int CMemoryBackend::Run()
{
    while (!m_bQuit) {
        std::function<void()> fnAction = WaitForAction();
        if (!fnAction)
            break;
        fnAction();
    }
    // Reset so that a later Run does not stop at once on the old request.
    m_bQuit = false;
    return m_nExitCode;
}

void CMemoryBackend::PostQuitMessage(int nExitCode)
{
    m_bQuit = true;
    m_nExitCode = nExitCode;
}

void CMemoryBackend::PumpEvents()
{
    std::function<void()> fnAction;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Nobody watches: the program goes on at once, as a real one does between events.
        if (m_bAbort || (m_nWatchers == 0 && m_actions.empty()))
            return;
        // A watcher waits to look or to act: the program holds still until the watcher has
        // had the look (under the lock) or has posted an action.
        m_eState = EState::Pumping;
        m_cv.notify_all();
        // Returns on an abort, when the last watcher leaves, or when an action arrives. At most
        // one action is taken per call; others stay queued.
        m_cv.wait(lock, [this] { return m_bAbort || m_nWatchers == 0 || !m_actions.empty(); });
        if (!m_bAbort && !m_actions.empty()) {
            fnAction = std::move(m_actions.front());
            m_actions.pop_front();
        }
        m_eState = EState::Busy;
    }
    // Runs after the lock's scope has ended, because the action may open a message box, whose
    // WaitForAction locks the same non-recursive mutex.
    if (fnAction)
        fnAction();
}

std::function<void()> CMemoryBackend::WaitForAction()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Set and announced under the lock, so a thread waiting on the condition variable sees the new
    // state when it wakes.
    m_eState = EState::Waiting;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_bAbort || !m_actions.empty(); });
    // An abort wins over actions still queued; they are not run.
    if (m_bAbort)
        return {};
    std::function<void()> fnAction = std::move(m_actions.front());
    m_actions.pop_front();
    return fnAction;
}

bool CMemoryBackend::SetClipboardText(const std::string& strUtf8)
{
    m_strClipboard = strUtf8;
    return true;
}

EOpenUrlResult CMemoryBackend::OpenUrl(const std::string& strUrl)
{
    m_openedUrls.push_back(strUrl);
    m_screenLog.push_back("url " + strUrl);
    return m_eOpenUrlResult;
}

bool CMemoryBackend::ChooseFile(CBackendDialog* /*pOwner*/, bool bSave, const std::string& strTitle,
                                const std::string& strFilter, std::string& strPath)
{
    // Records strPath as the caller passed it, before an answer replaces it. On a false return it
    // is unchanged.
    m_fileRequests.push_back({bSave, strTitle, strFilter, strPath});
    m_screenLog.push_back("file dialog");
    if (m_fileAnswers.empty())
        return false;
    // Answers are used in order. An empty optional acts as a cancelled dialog and is used up too.
    std::optional<std::string> strAnswer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (!strAnswer)
        return false;
    strPath = std::move(*strAnswer);
    return true;
}

unsigned CMemoryBackend::RunPopupMenu(CMemoryPopupMenu menu)
{
    // Recorded before the wait, so the entry is already there when the loop's actions run.
    m_popupMenus.push_back(std::move(menu));
    m_screenLog.push_back("popup menu");
    m_bPopupOpen = true;
    // Stays 0, meaning nothing chosen, unless an action sets it.
    m_nPopupAnswer = 0;
    while (m_bPopupOpen) {
        std::function<void()> fnAction = WaitForAction();
        if (!fnAction) { // the user has gone: the menu closes unchosen
            m_bPopupOpen = false;
            m_nPopupAnswer = 0;
            break;
        }
        fnAction();
    }
    return m_nPopupAnswer;
}
