#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "nntp/Session.h"
#include "kestrum/PasswordKeeper.h"
#include "kestrum/Resource.h"
#include "kestrum/ResultList.h"
#include "kestrum/RowCommands.h"
#include "kit/sys/WaitHook.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/ResizeLayout.h"

// The main dialog: the connection's state in three read-only boxes, the search box with
// "&Find" and "Search in &descriptions too" below it, the result list (name, count and
// description of each group found) with a filter box under it that narrows the rows found as
// the user types, and the buttons "Cl&ose", "&About", "&Setup" and "&Connect". The window
// can grow: the list and the filter box grow with it, the buttons keep to its right edge.
// It owns the connection and the results, which own the rows of its list.
//
// Every network operation (connect, search) runs on the window's thread; while it waits for
// the server, the window's events are handled (CWaitHook), so it repaints and the Answer box
// shows the search's progress. Escape stops the operation under way; the close commands stop
// it and then end the program; the other buttons wait for it to end (ignored meanwhile).
class CKestrumDlg : public CDialog, private CWaitHook {
public:
    explicit CKestrumDlg(CDialog* pParent = nullptr);
    ~CKestrumDlg() override;

    // Records owned by rows of any main dialog right now (see CResultList).
    static int GetLiveRecordCount() { return CResultList::GetLiveRecordCount(); }

protected:
    BOOL OnInitDialog() override;
    void OnShown() override;
    void OnOK() override;
    void OnCancel() override;
    void OnEscapeKey() override;
    void OnDestroy() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    const CIcon* OnQueryDragIcon();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFind();
    void OnAbout();
    void OnSetup();
    void OnConnect();
    void OnInDescriptions();
    void OnFilterChange();
    void OnSize(UINT nType, int cx, int cy);

    // The result list's rows: a double click opens the row's group in the newsreader, Ctrl+A
    // and Ctrl+C select and copy, the context menu holds every command for the rows.
    void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(int nID, CPoint point);
    void OnOpenInNewsreader();
    void OnCopyRows();
    void OnCopyLinks();
    void OnSelectAll();
    void OnSaveAs();

    DECLARE_MESSAGE_MAP()

private:
    // While a network operation waits: the window's events, and the search's progress.
    void WhileWaiting() override;
    bool IsStopped() const override { return m_bStop; }

    // Runs fnOperation as the one network operation; false (nothing run) while one runs.
    // A close asked for meanwhile ends the dialog once it is over.
    bool RunNetworkOperation(const std::function<void()>& fnOperation);

    // Connects with the settings as they are now, saying so in the Answer box meanwhile; with
    // no server set it says that instead.
    void Connect();
    // Shows strText in the Answer box, and whole in its tooltip.
    void SetAnswer(const std::string& strText);
    void Find();
    // After a search that found rows: their descriptions, for the Description column.
    void ReadDescriptions(CGroupSearch& search, const std::string& strText);

    // Widens the Count column to its widest count when that does not fit; never narrows it.
    void FitCountColumn();

    // The selected rows, in display order.
    std::vector<int> SelectedRows() const;
    // Opens row nRow's group in the newsreader, or says why not with its link.
    void OpenRow(int nRow);
    std::string RowUrl(int nRow) const;

    // The rows the filter box's text passes, and "shown of all" beside it.
    void ApplyFilter();

    // The password dialog, when the server wants a login and no password is known.
    bool AskPassword(const CSecretKey& key, CSecret& password, bool& bKeep);

    const CIcon* m_hIcon;   // the application icon; resources live as long as the program
    CPasswordKeeper m_passwords; // for this run only; declared before the connection that asks
    CSecretKey m_loginKey;  // server, port and user of the current connection
    CSession m_session;     // the connection to the server and what is said to set it up
    CResultList m_results;  // the rows of the list
    CNewsServer m_rowsServer; // the server the rows came from, for their links
    ESecurity m_eSecurity = ESecurity::None; // of the current connection
    CResizeLayout m_layout; // where the controls go when the window grows
    bool m_bBusy = false;      // a network operation runs
    bool m_bSearching = false; // ... and it is a search: its progress shows
    bool m_bStop = false;      // the user stopped it
    bool m_bEndAfter = false;  // the user closed the window meanwhile
    std::chrono::steady_clock::time_point m_lastProgress; // when the progress last showed
    std::string m_strProgress; // what it showed
};
