#pragma once
#include <cstdint>
#include <string>

#include "nntp/Connection.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupSearch.h"
#include "kestrum/Resource.h"
#include "kit/Dialog.h"

// The main dialog: the connection's state in three read-only boxes, the search box with
// "&Find", the result list, and the buttons "Cl&ose", "&About", "&Setup" and "&Connect".
// It owns the connection and, through the rows of its list, one CGroupResult per row.
class CKestrumDlg : public CDialog, private CResultSink {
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
    // One row at m_nRows (past the end appends) owning a new record. The first row of a
    // counter at 0 starts out selected and focused.
    void AddResult(const std::string& strName, std::int64_t nCount) override;
    // Releases every row's record, walking the rows in index order; the rows stay.
    void ReleaseRecords();
    void SortResults();
    // Widens the Count column to its widest count when that does not fit; never narrows it.
    void FitCountColumn();

    const CIcon* m_hIcon;   // the application icon; resources live as long as the program
    CConnection m_connection;
    int m_nRows = 0;        // where the next row goes; only the fast search resets it
    SortState m_sortState;  // column and direction, handed to CompareResults as one parameter
};
