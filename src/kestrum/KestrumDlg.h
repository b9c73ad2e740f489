#pragma once
#include <cstdint>
#include <string>

#include "nntp/Session.h"
#include "kestrum/PasswordKeeper.h"
#include "kestrum/Resource.h"
#include "kestrum/ResultList.h"
#include "kit/ui/Dialog.h"

// The main dialog: the connection's state in three read-only boxes, the search box with
// "&Find", the result list, and the buttons "Cl&ose", "&About", "&Setup" and "&Connect".
// It owns the connection and the results, which own the rows of its list.
class CKestrumDlg : public CDialog {
public:
    explicit CKestrumDlg(CDialog* pParent = nullptr);
    ~CKestrumDlg() override;

    // Records owned by rows of any main dialog right now (see CResultList).
    static int GetLiveRecordCount() { return CResultList::GetLiveRecordCount(); }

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
    // Widens the Count column to its widest count when that does not fit; never narrows it.
    void FitCountColumn();

    // The password dialog, when the server wants a login and no password is known.
    bool AskPassword(const CSecretKey& key, CSecret& password, bool& bKeep);

    const CIcon* m_hIcon;   // the application icon; resources live as long as the program
    CPasswordKeeper m_passwords; // for this run only; declared before the connection that asks
    CSecretKey m_loginKey;  // server, port and user of the current connection
    CSession m_session;     // the connection to the server and what is said to set it up
    CResultList m_results;  // the rows of the list
};
