#include "kestrum/KestrumDlg.h"

#include <atomic>
#include <charconv>
#include <memory_resource>
#include <vector>

#include "kestrum/AboutDlg.h"
#include "kestrum/AnswerText.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/PasswordDlg.h"
#include "kestrum/SetupDlg.h"
#include "nntp/SearchOutcomeText.h"
#include "kit/sys/BulkMemory.h"
#include "kit/ui/PaintDC.h"
#include "kit/ui/WaitCursor.h"
#include "kit/ui/WinApp.h"

namespace {

// Counted so that tests can prove each record is released exactly once.
std::atomic<int> s_nLiveRecords{0};

constexpr UINT ROW_STATE_MASK = LVIS_SELECTED | LVIS_FOCUSED;

// A record's text for a column, in szBuffer when it is a count.
std::string_view RecordText(const CGroupRecord* pRecord, int nSubItem, char (&szBuffer)[24])
{
    if (pRecord == nullptr)
        return {}; // released: the row shows nothing until it goes
    if (nSubItem == 0)
        return pRecord->Name();
    if (nSubItem == 1) // asked for every row when the column is fitted: no formatted printing
        return {szBuffer, std::to_chars(szBuffer, szBuffer + sizeof szBuffer, pRecord->Count()).ptr};
    return {};
}

} // namespace

BEGIN_MESSAGE_MAP(CKestrumDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, OnColumnClick)
    ON_BN_CLICKED(IDC_FIND, OnFind)
    ON_BN_CLICKED(IDC_ABOUT, OnAbout)
    ON_BN_CLICKED(IDC_SETUP, OnSetup)
    ON_BN_CLICKED(IDC_CONNECT, OnConnect)
END_MESSAGE_MAP()

CKestrumDlg::CKestrumDlg(CDialog* pParent)
    : CDialog(IDD_KESTRUM_DIALOG, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_passwords([this](const CSecretKey& key, CSecret& password, bool& bKeep) {
          return AskPassword(key, password, bKeep);
      }),
      // A search's rows are written at once: blocks of large pages where the platform has
      // them, their unused rest given back once the search is over.
      m_results(GetBulkMemoryResource(), RESULTS_FIRST_BLOCK)
{
}

// The connection member closes its socket without sending anything. The records were
// released when the dialog ended.
CKestrumDlg::~CKestrumDlg() = default;

int CKestrumDlg::GetLiveRecordCount()
{
    return s_nLiveRecords.load();
}

BOOL CKestrumDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        const std::string strAboutMenu = AfxLoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.empty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CListCtrl list = GetListCtrl(IDC_LIST);
    list.InsertColumn(0, "Group", LVCFMT_LEFT, 360, 0);
    list.InsertColumn(1, "Count", LVCFMT_RIGHT, 60, 1);

    m_sortState.m_nSortColumn = 1; // counts, highest first
    m_sortState.m_bSortFlag = 1;

    // Connect before the window is first shown.
    OnConnect();
    return TRUE; // the focus goes to the first tab stop, the search box
}

void CKestrumDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The platform uses the low four bits of window-menu commands for itself.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CKestrumDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);

    const int cxIcon = AfxGetSystemMetrics(SM_CXICON);
    const int cyIcon = AfxGetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // Signed division truncates toward zero: 4 pixels too narrow gives -1, not -2.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

const CIcon* CKestrumDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CKestrumDlg::OnConnect()
{
    CWaitCursor wait;
    const CKestrumApp& app = KestrumApp(); // read now: Setup may have changed them
    m_session.SetSecurity(static_cast<ESecurity>(app.m_nSecurity));
    // The password is asked only when a login happens: at connect with a user set, or when
    // the server answers 480. It belongs to this server, port and user.
    m_loginKey = CSecretKey{app.m_strServer, app.m_nPort, app.m_strUser};
    m_session.SetLogin(app.m_strUser, [this](const std::string&) { return m_passwords.Supply(m_loginKey); },
                       app.m_bPlainLogin != FALSE);
    const CConnectResult result = m_session.Connect(app.m_strServer, app.m_nPort, app.m_nTimeout);
    if (result.m_eLogin == ELoginResult::Refused)
        m_passwords.Refused(m_loginKey); // asked again at the next login
    SetDlgItemInt(IDC_STATUS, static_cast<UINT>(result.m_bConnected), TRUE);
    if (result.m_bConnected)
        SetDlgItemInt(IDC_ERROR, static_cast<UINT>(result.m_nLastError), TRUE);
    if (result.m_eFailure == EConnectFailure::HostNotFound)
        SetDlgItemInt(IDC_ERROR, static_cast<UINT>(result.m_nGreetingError), TRUE); // the platform's number
    if (result.m_bGreeting)
        SetDlgItemText(IDC_ANSWER, result.m_strGreeting);
    if (result.m_eFailure != EConnectFailure::None)
        SetDlgItemText(IDC_ANSWER, result.m_strFailure); // why: host not found, TLS, login
}

void CKestrumDlg::OnFind()
{
    CWaitCursor wait;
    ReleaseRecords();
    GetListCtrl(IDC_LIST).DeleteAllItems();

    // The server's patterns are UTF-8 (RFC 3977): the text is read as typed, not through the
    // program's code page, which would turn other scripts into '?' wildcards.
    std::string strText;
    GetDlgItemTextUtf8(IDC_GROUPS, strText);
    const CKestrumApp& app = KestrumApp();
    const bool bFast = app.m_bFast != FALSE;
    if (bFast)
        m_nRows = 0; // the estimated way goes on counting from the last search

    // A connection the server has closed is reconnected first, exactly as "&Connect" does.
    CGroupSearch search(m_session, [this] { OnConnect(); });
    const CSearchOutcome outcome = search.Run(strText, bFast, *this);
    InsertResults(); // in the list's sort order: no sort of the list after it
    FitCountColumn();
    // The list keeps what arrived; the Answer box says why it may be short or empty: the
    // server's reply line to a refused search, else one line naming what happened. No
    // message box, as for every other trouble with the connection.
    // After a search that ran to its end it names the way the groups were counted.
    if (outcome.m_eLogin == ELoginResult::Refused)
        m_passwords.Refused(m_loginKey); // asked again at the next login
    if (outcome.m_eLogin != ELoginResult::Done)
        SetDlgItemText(IDC_ANSWER, DescribeLogin(outcome.m_eLogin, m_session.GetLoginReply()));
    else if (outcome.m_eOutcome != ESearchOutcome::Done)
        SetDlgItemText(IDC_ANSWER, DescribeOutcome(outcome));
    else
        SetDlgItemText(IDC_ANSWER, SearchWayAnswer(outcome));
}

bool CKestrumDlg::AskPassword(const CSecretKey& key, CSecret& password, bool& bKeep)
{
    CWaitCursorPause pause; // the user types now: the normal cursor
    CPasswordDlg dlgPassword(key.m_strServer + " (Port " + std::to_string(key.m_nPort) + ")", key.m_strUser);
    if (dlgPassword.DoModal() != IDOK)
        return false;
    password = dlgPassword.TakePassword();
    bKeep = dlgPassword.IsKeepChecked();
    return true;
}

void CKestrumDlg::AddResult(std::string_view name, std::int64_t nCount)
{
    m_results.Add(name, nCount);
}

void CKestrumDlg::InsertResults()
{
    if (m_results.Empty())
        return;
    m_results.ReleaseSpare();
    // The rows go in already in the order the list's sort gives them: sorting the records
    // takes a fraction of what sorting the list's rows through the comparator does. The row
    // that arrived first starts out selected and focused (when the counter starts at 0),
    // wherever the sort puts it.
    m_results.Sort(m_sortState);
    const auto sorted = m_results.Sorted();
    const int nCount = static_cast<int>(sorted.size());
    std::pmr::vector<LPARAM> data(sorted.size(), GetBulkMemoryResource());
    int nFirstArrived = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        data[i] = reinterpret_cast<LPARAM>(sorted[i]);
        if (sorted[i] == m_results.FirstRecord())
            nFirstArrived = static_cast<int>(i);
    }
    m_results.ForgetSorted();
    const UINT nFirstState = m_nRows == 0 ? ROW_STATE_MASK : 0;
    if (GetListCtrl(IDC_LIST).InsertItems(m_nRows, data.data(), nCount, nFirstArrived, nFirstState, ROW_STATE_MASK,
                                          *this) < 0) {
        m_results.Clear(); // the list refused the rows: the results are not shown
        return;
    }
    s_nLiveRecords += nCount;
    m_nRows += nCount;
}

std::string CKestrumDlg::GetItemText(std::intptr_t nData, int nSubItem) const
{
    char szBuffer[24];
    return std::string(RecordText(reinterpret_cast<const CGroupRecord*>(nData), nSubItem, szBuffer));
}

void CKestrumDlg::GetItemTexts(std::span<const std::intptr_t> data, int nSubItem,
                               const std::function<void(std::string_view)>& fnText) const
{
    // Far enough ahead that the record has come by the time its turn does.
    constexpr std::size_t AHEAD = 16;
    char szBuffer[24];
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i + AHEAD < data.size())
            __builtin_prefetch(reinterpret_cast<const void*>(data[i + AHEAD]));
        fnText(RecordText(reinterpret_cast<const CGroupRecord*>(data[i]), nSubItem, szBuffer));
    }
}

void CKestrumDlg::ReleaseRecords()
{
    CListCtrl list = GetListCtrl(IDC_LIST);
    for (int nItem = list.GetNextItem(-1, LVNI_ALL); nItem != -1;
         nItem = list.GetNextItem(nItem, LVNI_ALL)) {
        if (list.GetItemData(nItem) == 0)
            continue;
        --s_nLiveRecords;
        list.SetItemData(nItem, 0); // the row no longer owns it: never released twice
    }
    // No row refers to a record any more: their memory goes at once.
    m_results.Clear();
}

void CKestrumDlg::SortResults()
{
    GetListCtrl(IDC_LIST).SortItems(CompareResults, reinterpret_cast<LPARAM>(&m_sortState));
}

void CKestrumDlg::FitCountColumn()
{
    // A count wider than its column would show cut short ("500000..."); the group column
    // keeps its width.
    CListCtrl list = GetListCtrl(IDC_LIST);
    const int nWidth = list.GetColumnWidth(1);
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    if (list.GetColumnWidth(1) < nWidth)
        list.SetColumnWidth(1, nWidth);
}

void CKestrumDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    ApplyColumnClick(m_sortState, pNMListView->iSubItem);
    SortResults();
    *pResult = 0;
}

void CKestrumDlg::OnAbout()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}

void CKestrumDlg::OnSetup()
{
    CSetupDlg dlgSetup;
    dlgSetup.DoModal(); // the settings take effect at the next connect or search
}

void CKestrumDlg::OnOK()
{
    // Enter anywhere but on a push button ends the program: there is no default button.
    ReleaseRecords();
    CDialog::OnOK();
}

void CKestrumDlg::OnCancel()
{
    ReleaseRecords();
    CDialog::OnCancel();
}

void CKestrumDlg::OnDestroy()
{
    // OK and cancel have released the records already; this catches a window that goes
    // without either (the platform ending the session), so no record outlives its row.
    ReleaseRecords();
}
