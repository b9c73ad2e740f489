#pragma once
#include <cstdint>
#include <string>

#include "nntp/Session.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"
#include "nntp/GroupSearch.h"
#include "kestrum/PasswordKeeper.h"
#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"

// The main dialog: the connection's state in three read-only boxes, the search box with
// "&Find", the result list, and the buttons "Cl&ose", "&About", "&Setup" and "&Connect".
// It owns the connection and, through the rows of its list, one CGroupRecord per row; the
// records of a search sit side by side in one CGroupRows, handed to the list in one batch.
class CKestrumDlg : public CDialog, private CResultSink, private CListTextSource {
public:
    explicit CKestrumDlg(CDialog* pParent = nullptr);
    ~CKestrumDlg() override;

    // Records owned by rows of any main dialog right now (each row's record is made by
    // AddResult and released exactly once, by the next search or the end of the dialog).
    static int GetLiveRecordCount();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    const CIcon* OnQueryDragIcon();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFind();
    void OnAbout();
    void OnSetup();
    void OnConnect();

    DECLARE_MESSAGE_MAP()

private:
    // Keeps one record of the running search; InsertResults shows them.
    void AddResult(std::string_view name, std::int64_t nCount) override;
    // Every record of the search as rows at m_nRows (past the end appends), one batch, each
    // row owning its record. The first row of a counter at 0 starts out selected and focused.
    void InsertResults();
    // A row's texts for the list: column 0 the name, column 1 the count.
    std::string GetItemText(std::intptr_t nData, int nSubItem) const override;
    // The same texts for a run of rows, their records fetched ahead of use: in sorted order the
    // records lie scattered through memory.
    void GetItemTexts(std::span<const std::intptr_t> data, int nSubItem,
                      const std::function<void(std::string_view)>& fnText) const override;
    // Releases every row's record, walking the rows in index order; the rows stay.
    void ReleaseRecords();
    void SortResults();
    // Widens the Count column to its widest count when that does not fit; never narrows it.
    void FitCountColumn();

    // The password dialog, when the server wants a login and no password is known.
    bool AskPassword(const CSecretKey& key, CSecret& password, bool& bKeep);

    const CIcon* m_hIcon;   // the application icon; resources live as long as the program
    CPasswordKeeper m_passwords; // for this run only; declared before the connection that asks
    CSecretKey m_loginKey;  // server, port and user of the current connection
    CSession m_session;     // the connection to the server and what is said to set it up
    static constexpr std::size_t RESULTS_FIRST_BLOCK = 2u * 1024 * 1024; // one large page
    CGroupRows m_results;   // the records the rows of the list own
    int m_nRows = 0;        // where the next row goes; only the fast search resets it
    SortState m_sortState;  // column and direction, handed to CompareResults as one parameter
};
