#include "kestrum/KestrumDlg.h"

#include <filesystem>
#include <fstream>

#include "kestrum/AboutDlg.h"
#include "kestrum/AnswerText.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/PasswordDlg.h"
#include "kestrum/ResultWriter.h"
#include "kestrum/SetupDlg.h"
#include "nntp/SearchOutcomeText.h"
#include "kit/ui/PaintDC.h"
#include "kit/ui/Shell.h"
#include "kit/ui/WaitCursor.h"
#include "kit/ui/WinApp.h"

BEGIN_MESSAGE_MAP(CKestrumDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, OnColumnClick)
    ON_BN_CLICKED(IDC_FIND, OnFind)
    ON_BN_CLICKED(IDC_ABOUT, OnAbout)
    ON_BN_CLICKED(IDC_SETUP, OnSetup)
    ON_BN_CLICKED(IDC_CONNECT, OnConnect)
    ON_BN_CLICKED(IDC_IN_DESCRIPTIONS, OnInDescriptions)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnListDoubleClick)
    ON_NOTIFY(LVN_KEYDOWN, IDC_LIST, OnListKeyDown)
    ON_WM_CONTEXTMENU()
    ON_EN_CHANGE(IDC_FILTER, OnFilterChange)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CKestrumDlg::CKestrumDlg(CDialog* pParent)
    : CDialog(IDD_KESTRUM_DIALOG, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_passwords([this](const CSecretKey& key, CSecret& password, bool& bKeep) {
          return AskPassword(key, password, bKeep);
      })
{
}

// The connection member closes its socket without sending anything. The records were
// released when the dialog ended.
CKestrumDlg::~CKestrumDlg() = default;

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
    // Descriptions run long: the list scrolls sideways to the rest.
    list.InsertColumn(2, "Description", LVCFMT_LEFT, 300, 2);
    CheckDlgButton(IDC_IN_DESCRIPTIONS, KestrumApp().m_bSearchDescriptions ? 1 : 0);
    m_results.ShowSortMark(list);

    // The buttons keep to the right edge, the list and the filter box take the room a bigger
    // window gives; the filter's row stays under the list.
    using L = CResizeLayout;
    for (const int nID : {IDCANCEL, IDC_ABOUT, IDC_SETUP, IDC_CONNECT})
        m_layout.Add(*this, nID, L::MOVE_RIGHT);
    m_layout.Add(*this, IDC_LIST, L::GROW_RIGHT | L::GROW_DOWN);
    m_layout.Add(*this, IDC_FILTER_LABEL, L::MOVE_DOWN);
    m_layout.Add(*this, IDC_FILTER, L::MOVE_DOWN | L::GROW_RIGHT);
    m_layout.Add(*this, IDC_FILTER_COUNT, L::MOVE_DOWN | L::MOVE_RIGHT);

    return TRUE; // the focus goes to the first tab stop, the search box
}

void CKestrumDlg::OnShown()
{
    // The first connect runs once the window is on screen: a server that keeps the user
    // waiting keeps a visible window waiting, which Escape stops.
    OnConnect();
}

bool CKestrumDlg::RunNetworkOperation(const std::function<void()>& fnOperation)
{
    if (m_bBusy)
        return false; // no second operation, and nothing queued for after this one
    m_bBusy = true;
    m_bStop = false;
    m_lastProgress = std::chrono::steady_clock::now();
    CWaitHook* pOuter = SetWaitHook(this);
    fnOperation();
    SetWaitHook(pOuter);
    m_bBusy = false;
    m_bSearching = false;
    if (m_bEndAfter) {
        m_bEndAfter = false;
        OnCancel();
    }
    return true;
}

void CKestrumDlg::WhileWaiting()
{
    // The progress first: a user who looks now sees it.
    const auto now = std::chrono::steady_clock::now();
    if (m_bSearching && !m_bStop && now - m_lastProgress >= std::chrono::milliseconds(200)) {
        m_lastProgress = now;
        std::string strProgress = SearchProgressAnswer(m_results.SearchRows(), m_results.SearchGroups());
        if (strProgress != m_strProgress) {
            SetAnswer(strProgress);
            m_strProgress = std::move(strProgress);
        }
    }
    AfxPumpEvents();
}

void CKestrumDlg::OnEscapeKey()
{
    // Escape stops what runs, and the program stays; with nothing running it ends the
    // program, as before.
    if (m_bBusy) {
        m_bStop = true;
        return;
    }
    CDialog::OnEscapeKey();
}

void CKestrumDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The platform uses the low four bits of window-menu commands for itself.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        if (m_bBusy)
            return;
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
    RunNetworkOperation([this] { Connect(); });
}

void CKestrumDlg::Connect()
{
    CWaitCursor wait;
    // A search's reconnect shows "connecting to ...", not the search's progress.
    struct CProgressPause {
        bool& m_bSearching;
        const bool m_bWas = m_bSearching;
        ~CProgressPause() { m_bSearching = m_bWas; }
    } pause{m_bSearching};
    m_bSearching = false;
    const CKestrumApp& app = KestrumApp(); // read now: Setup may have changed them
    if (app.m_strServer.empty()) {
        // The first start: nothing to connect to, and the user is told where to set it. A
        // connection to a server since taken out of Setup goes.
        m_session.Connection().Close();
        SetDlgItemText(IDC_STATUS, "");
        SetDlgItemText(IDC_ERROR, "");
        SetAnswer(NO_SERVER_ANSWER);
        return;
    }
    SetAnswer(ConnectingAnswer(app.m_strServer, app.m_nPort));
    m_eSecurity = static_cast<ESecurity>(app.m_nSecurity);
    m_session.SetSecurity(m_eSecurity, CTlsOptions{app.m_strCaFile});
    // The password is asked only when a login happens: at connect with a user set, or when
    // the server answers 480. It belongs to this server, port and user.
    m_loginKey = CSecretKey{app.m_strServer, app.m_nPort, app.m_strUser};
    m_session.SetLogin(app.m_strUser, [this](const std::string&) { return m_passwords.Supply(m_loginKey); },
                       app.m_bPlainLogin != FALSE);
    const CConnectResult result = m_session.Connect(app.m_strServer, app.m_nPort, app.m_nTimeout);
    if (result.m_eLogin == ELoginResult::Refused)
        m_passwords.Refused(m_loginKey); // asked again at the next login
    if (m_bStop) {
        // Escape, or a close, during the connect: the connection was given up.
        SetDlgItemInt(IDC_STATUS, 0, TRUE);
        SetDlgItemText(IDC_ERROR, "");
        SetAnswer(CONNECT_STOPPED_ANSWER);
        return;
    }
    // Every box tells of this connect, never of an earlier one. The connect call of a
    // non-blocking socket hardly ever succeeds at once, so an Error box written only then
    // kept an old failure's number (11001) through every later good connect: it is cleared.
    SetDlgItemInt(IDC_STATUS, static_cast<UINT>(result.m_bConnected), TRUE);
    const bool bFailed = !result.m_bGreeting || result.m_eFailure != EConnectFailure::None;
    if (!bFailed && result.m_bConnected)
        SetDlgItemInt(IDC_ERROR, static_cast<UINT>(result.m_nLastError), TRUE);
    else if (bFailed && result.m_nGreetingError != 0 && result.m_nGreetingError != WSAEWOULDBLOCK)
        SetDlgItemInt(IDC_ERROR, static_cast<UINT>(result.m_nGreetingError), TRUE); // the platform's number
    else
        SetDlgItemText(IDC_ERROR, "");
    if (bFailed)
        SetAnswer(ConnectFailureAnswer(result, app.m_strServer, app.m_nPort, app.m_nTimeout,
                                       m_session.Connection().LastReadError()));
    else
        SetAnswer(result.m_strGreeting);
}

void CKestrumDlg::SetAnswer(const std::string& strText)
{
    SetDlgItemText(IDC_ANSWER, strText);
    // The box is one line and often narrower than a greeting or a reason: the tooltip holds
    // the whole text, without the greeting's line end.
    std::string strWhole = strText;
    while (!strWhole.empty() && (strWhole.back() == '\r' || strWhole.back() == '\n'))
        strWhole.pop_back();
    SetDlgItemTooltip(IDC_ANSWER, strWhole);
}

void CKestrumDlg::OnFind()
{
    RunNetworkOperation([this] { Find(); });
}

void CKestrumDlg::Find()
{
    CWaitCursor wait;
    const CKestrumApp& app = KestrumApp();
    if (app.m_strServer.empty()) {
        SetAnswer(NO_SERVER_ANSWER); // nowhere to search; the list keeps what it shows
        return;
    }
    const bool bFast = app.m_bFast != FALSE;
    // The estimated way goes on counting rows from the last search.
    m_results.Clear(GetListCtrl(IDC_LIST), bFast);
    // A new search shows all it finds: the filter goes (what is typed into it meanwhile
    // applies once the rows are in).
    SetDlgItemText(IDC_FILTER, "");
    SetDlgItemText(IDC_FILTER_COUNT, "");

    // The server's patterns are UTF-8 (RFC 3977): the text is read as typed, not through the
    // program's code page, which would turn other scripts into '?' wildcards.
    std::string strText;
    GetDlgItemTextUtf8(IDC_GROUPS, strText);

    // A connection the server has closed is reconnected first, exactly as "&Connect" does.
    CGroupSearch search(m_session, [this] { Connect(); });
    m_bSearching = true;
    m_strProgress.clear();
    const bool bInDescriptions = IsDlgButtonChecked(IDC_IN_DESCRIPTIONS) != 0;
    CGroupDescriptions& descriptions = m_results.Descriptions();
    const CSearchOutcome outcome = bInDescriptions
                                       ? search.RunInDescriptions(strText, bFast, m_results, descriptions)
                                       : search.Run(strText, bFast, m_results);
    if (!bInDescriptions && outcome.m_eOutcome == ESearchOutcome::Done && outcome.m_eLogin == ELoginResult::Done &&
        m_results.SearchRows() > 0)
        ReadDescriptions(search, strText);
    m_bSearching = false;
    // The rows' links name the server of the connection that found them, whatever Setup
    // says later.
    m_rowsServer = CNewsServer{m_loginKey.m_strServer, m_loginKey.m_nPort, m_eSecurity};
    m_results.Show(GetListCtrl(IDC_LIST)); // in the list's sort order: no sort of the list after it
    FitCountColumn();
    ApplyFilter();
    GetListCtrl(IDC_LIST).ScrollToTop(); // the new rows from their first, not where the old ones were
    // The list keeps what arrived; the Answer box says why it may be short or empty: the
    // server's reply line to a refused search, else one line naming what happened. No
    // message box, as for every other trouble with the connection.
    // After a search that ran to its end it names the way the groups were counted.
    if (outcome.m_eLogin == ELoginResult::Refused)
        m_passwords.Refused(m_loginKey); // asked again at the next login
    if (outcome.m_eLogin != ELoginResult::Done)
        SetAnswer(DescribeLogin(outcome.m_eLogin, m_session.GetLoginReply()));
    else if (outcome.m_eOutcome != ESearchOutcome::Done)
        SetAnswer(DescribeOutcome(outcome));
    else
        SetAnswer(SearchWayAnswer(outcome));
}

void CKestrumDlg::ReadDescriptions(CGroupSearch& search, const std::string& strText)
{
    // The descriptions add to the rows and never change what the Answer box says of the
    // search: a server that refuses them, or a listing that breaks off, leaves the column
    // empty (some descriptions must not pass for all there are).
    CGroupDescriptions& descriptions = m_results.Descriptions();
    const CSearchOutcome described = search.ReadDescriptions(strText, descriptions);
    if (described.m_eLogin == ELoginResult::Refused)
        m_passwords.Refused(m_loginKey); // asked again at the next login
    if (described.m_eOutcome != ESearchOutcome::Done || described.m_eLogin != ELoginResult::Done)
        descriptions.Clear();
}

void CKestrumDlg::OnInDescriptions()
{
    // Kept at once, as the Setup dialog's OK keeps its settings: the next start finds the
    // box as the user left it. A failed write goes unnoticed; the state stays in force.
    CKestrumApp& app = KestrumApp();
    app.m_bSearchDescriptions = IsDlgButtonChecked(IDC_IN_DESCRIPTIONS) ? TRUE : FALSE;
    app.SaveSettings();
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

void CKestrumDlg::OnFilterChange()
{
    if (m_bBusy)
        return; // the rows of a running search are not in the list yet; they come filtered
    ApplyFilter();
}

void CKestrumDlg::ApplyFilter()
{
    // The server's bytes are compared: UTF-8 names match what the user typed as UTF-8.
    std::string strFilter;
    GetDlgItemTextUtf8(IDC_FILTER, strFilter);
    m_results.SetFilter(GetListCtrl(IDC_LIST), strFilter);
    SetDlgItemText(IDC_FILTER_COUNT, m_results.AllRows() == 0 ? std::string()
                                                              : FilterCountText(m_results.ShownRows(), m_results.AllRows()));
}

void CKestrumDlg::OnSize(UINT /*nType*/, int cx, int cy)
{
    m_layout.Apply(*this, CSize{cx, cy});
}

void CKestrumDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bBusy)
        return; // the rows of a running search are not in the list yet
    const auto* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    m_results.SortByColumn(GetListCtrl(IDC_LIST), pNMListView->iSubItem);
}

void CKestrumDlg::OnAbout()
{
    if (m_bBusy)
        return; // a modal dialog inside the wait would hold the operation up
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}

void CKestrumDlg::OnSetup()
{
    if (m_bBusy)
        return;
    CSetupDlg dlgSetup;
    // A new server, port, security or CA file is used at once: the boxes would otherwise
    // show a connection the settings no longer describe. Other settings take effect at the
    // next search.
    if (dlgSetup.DoModal() == IDOK && dlgSetup.IsConnectionChanged())
        OnConnect();
}

void CKestrumDlg::OnOK()
{
    // Enter anywhere but on a push button (there is no default button), above all in the
    // search box: it searches, as in any search box; it never ends the program, which lost
    // the window and every result to a user who typed a group and pressed Enter. While a
    // network operation runs it does nothing.
    OnFind();
}

void CKestrumDlg::OnCancel()
{
    // The close box, Alt+F4, the window menu's Close and "Cl&ose": during a network
    // operation they stop it, and the dialog ends once it has returned.
    if (m_bBusy) {
        m_bStop = true;
        m_bEndAfter = true;
        return;
    }
    m_results.Clear(GetListCtrl(IDC_LIST), false);
    CDialog::OnCancel();
}

void CKestrumDlg::OnDestroy()
{
    // OK and cancel have released the records already; this catches a window that goes
    // without either (the platform ending the session), so no record outlives its row.
    m_results.Clear(GetListCtrl(IDC_LIST), false);
}

// ---- The result list's rows.

std::vector<int> CKestrumDlg::SelectedRows() const
{
    std::vector<int> rows;
    const CListCtrl list = GetListCtrl(IDC_LIST);
    for (int nRow = list.GetNextItem(-1, LVNI_SELECTED); nRow >= 0; nRow = list.GetNextItem(nRow, LVNI_SELECTED))
        rows.push_back(nRow);
    return rows;
}

std::string CKestrumDlg::RowUrl(int nRow) const
{
    return NewsUrl(m_rowsServer, GetListCtrl(IDC_LIST).GetItemText(nRow, CResultList::NAME_COLUMN));
}

void CKestrumDlg::OpenRow(int nRow)
{
    const std::string strUrl = RowUrl(nRow);
    switch (AfxOpenUrl(strUrl)) {
    case EOpenUrlResult::Opened:
        break;
    case EOpenUrlResult::NoHandler:
        AfxMessageBox(NoNewsreaderText(strUrl), MB_OK | MB_ICONASTERISK);
        break;
    case EOpenUrlResult::Failed:
        AfxMessageBox(NewsreaderFailedText(strUrl), MB_OK | MB_ICONEXCLAMATION);
        break;
    }
}

void CKestrumDlg::OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int nRow = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR)->iItem;
    if (m_bBusy || nRow < 0 || nRow >= GetListCtrl(IDC_LIST).GetItemCount())
        return; // a message box or a newsreader inside the wait would hold the operation up
    OpenRow(nRow);
}

void CKestrumDlg::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
    *pResult = 0;
    if (!pKey->bCtrl || pKey->bAlt || pKey->bShift)
        return;
    if (pKey->wVKey == 'A') {
        OnSelectAll();
        *pResult = 1;
    } else if (pKey->wVKey == 'C') {
        OnCopyRows();
        *pResult = 1;
    }
}

void CKestrumDlg::OnContextMenu(int nID, CPoint point)
{
    if (nID != IDC_LIST || m_bBusy)
        return;
    const CListCtrl list = GetListCtrl(IDC_LIST);
    const bool bSelected = list.GetNextItem(-1, LVNI_SELECTED) >= 0;
    const CPopupMenuEntry entries[] = {
        {ID_ROWS_OPEN, MENU_OPEN, bSelected},
        {ID_ROWS_COPY, MENU_COPY, bSelected},
        {ID_ROWS_COPY_LINK, MENU_COPY_LINK, bSelected},
        {ID_ROWS_SELECT_ALL, MENU_SELECT_ALL, list.GetItemCount() > 0},
        {ID_ROWS_SAVE_AS, MENU_SAVE_AS, true},
    };
    switch (TrackPopupMenu(IDC_LIST, entries, point)) {
    case ID_ROWS_OPEN: OnOpenInNewsreader(); break;
    case ID_ROWS_COPY: OnCopyRows(); break;
    case ID_ROWS_COPY_LINK: OnCopyLinks(); break;
    case ID_ROWS_SELECT_ALL: OnSelectAll(); break;
    case ID_ROWS_SAVE_AS: OnSaveAs(); break;
    default: break; // dismissed
    }
}

void CKestrumDlg::OnOpenInNewsreader()
{
    if (m_bBusy)
        return;
    // One newsreader for one row: the focused row when it is selected, else the first one.
    const CListCtrl list = GetListCtrl(IDC_LIST);
    int nRow = list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
    if (nRow < 0)
        nRow = list.GetNextItem(-1, LVNI_SELECTED);
    if (nRow >= 0)
        OpenRow(nRow);
}

void CKestrumDlg::OnCopyRows()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const CListCtrl list = GetListCtrl(IDC_LIST);
    const bool bDescribed = m_results.AnyDescribed();
    std::string strText;
    for (const int nRow : rows)
        strText += RowLine(list.GetItemText(nRow, CResultList::NAME_COLUMN),
                           list.GetItemText(nRow, CResultList::COUNT_COLUMN),
                           list.GetItemText(nRow, CResultList::DESCRIPTION_COLUMN), bDescribed);
    AfxSetClipboardText(strText);
}

void CKestrumDlg::OnCopyLinks()
{
    std::string strText;
    for (const int nRow : SelectedRows())
        strText += RowUrl(nRow) + "\n";
    if (!strText.empty())
        AfxSetClipboardText(strText);
}

void CKestrumDlg::OnSelectAll()
{
    GetListCtrl(IDC_LIST).SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CKestrumDlg::OnSaveAs()
{
    if (m_bBusy)
        return;
    std::string strPath = SAVE_SUGGESTED;
    if (!AfxChooseFile(true, SAVE_TITLE, SAVE_FILTER, strPath))
        return;
    // The very bytes kestrum-find --format csv writes for these rows, with --descriptions
    // when the list shows some.
    const std::filesystem::path path(std::u8string(strPath.begin(), strPath.end()));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        WriteResults(file, m_results.ShownResults(), EOutputFormat::Csv, nullptr,
                     m_results.AnyDescribed() ? &m_results.ShownDescriptions() : nullptr);
    file.close();
    if (!file)
        AfxMessageBox(SaveFailedText(strPath));
}
