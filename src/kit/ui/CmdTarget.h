#pragma once
#include "kit/ui/Geometry.h"
#include "kit/ui/WinTypes.h"

// Event tables. A class that handles events declares DECLARE_MESSAGE_MAP() and lists its rows
// between BEGIN_MESSAGE_MAP(Class, BaseClass) and END_MESSAGE_MAP(). Each row binds a message,
// a notification code and a control number to a handler. A message is looked up in the
// class's own rows in order, then in its base class's rows; what no row holds gets the
// kit's default processing.

class CCmdTarget;

// One message on its way to a handler.
struct CMessage {
    UINT m_nMessage = 0;
    int m_nCode = 0;          // WM_COMMAND: notification code; WM_NOTIFY: NMHDR code
    int m_nID = 0;            // WM_COMMAND, WM_NOTIFY: the control's number
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    NMHDR* m_pNMHDR = nullptr;
    LRESULT m_lResult = 0;    // what the handler answers
};

using PFNKITHANDLER = void (*)(CCmdTarget& target, CMessage& message);

struct CMessageEntry {
    UINT m_nMessage;   // 0 ends the table
    int m_nCode;       // compared for WM_COMMAND and WM_NOTIFY only
    int m_nID;         // compared for WM_COMMAND and WM_NOTIFY only
    PFNKITHANDLER m_pfnHandler;
};

struct CMessageMap {
    const CMessageMap* (*m_pfnGetBaseMap)(); // null at the root
    const CMessageEntry* m_pEntries;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the first row of this object's tables that takes the message; false when none did.
    bool DispatchMessage(CMessage& message);

protected:
    static const CMessageMap* GetThisMessageMap();
    virtual const CMessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};

#define DECLARE_MESSAGE_MAP()                                \
protected:                                                   \
    static const CMessageMap* GetThisMessageMap();           \
    const CMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const CMessageMap* theClass::GetThisMessageMap()                                   \
    {                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                   \
        using TheBaseClass = baseClass;                                                \
        static const CMessageEntry s_entries[] = {

#define END_MESSAGE_MAP()                                                              \
            {0, 0, 0, nullptr}                                                         \
        };                                                                             \
        static const CMessageMap s_map = {&TheBaseClass::GetThisMessageMap, s_entries}; \
        return &s_map;                                                                 \
    }

// A command (menu, accelerator, button) with number id: void memberFxn().
#define ON_COMMAND(id, memberFxn)                                                      \
    {WM_COMMAND, BN_CLICKED, (id),                                                     \
     [](CCmdTarget& target, CMessage&) { static_cast<ThisClass&>(target).memberFxn(); }},

// A click on button id: void memberFxn().
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)

// The text of edit box id changed: void memberFxn().
#define ON_EN_CHANGE(id, memberFxn)                                                    \
    {WM_COMMAND, EN_CHANGE, (id),                                                      \
     [](CCmdTarget& target, CMessage&) { static_cast<ThisClass&>(target).memberFxn(); }},

// The client area took a new size: void OnSize(UINT nType, int cx, int cy), nType 0.
#define ON_WM_SIZE()                                                                   \
    {WM_SIZE, 0, 0, [](CCmdTarget& target, CMessage& message) {                        \
         static_cast<ThisClass&>(target).OnSize(0, static_cast<int>(message.m_lParam & 0xFFFF), \
                                                static_cast<int>((message.m_lParam >> 16) & 0xFFFF)); \
     }},

// A notification from control id: void memberFxn(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(code, id, memberFxn)                                                 \
    {WM_NOTIFY, (code), (id), [](CCmdTarget& target, CMessage& message) {              \
         static_cast<ThisClass&>(target).memberFxn(message.m_pNMHDR, &message.m_lResult); \
     }},

// A window-menu command: void OnSysCommand(UINT nID, LPARAM lParam).
#define ON_WM_SYSCOMMAND()                                                             \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget& target, CMessage& message) {                  \
         static_cast<ThisClass&>(target).OnSysCommand(static_cast<UINT>(message.m_wParam), \
                                                      message.m_lParam);               \
     }},

// Painting: void OnPaint().
#define ON_WM_PAINT()                                                                  \
    {WM_PAINT, 0, 0,                                                                   \
     [](CCmdTarget& target, CMessage&) { static_cast<ThisClass&>(target).OnPaint(); }},

// The icon dragged for the minimised window: const CIcon* OnQueryDragIcon().
#define ON_WM_QUERYDRAGICON()                                                          \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget& target, CMessage& message) {               \
         message.m_lResult =                                                           \
             reinterpret_cast<LRESULT>(static_cast<ThisClass&>(target).OnQueryDragIcon()); \
     }},

// A context menu asked for over control id (wParam): void OnContextMenu(int nID, CPoint point),
// point in screen pixels, or (-1, -1) when the keyboard asked for it (lParam: the CPoint*).
#define ON_WM_CONTEXTMENU()                                                            \
    {WM_CONTEXTMENU, 0, 0, [](CCmdTarget& target, CMessage& message) {                 \
         static_cast<ThisClass&>(target).OnContextMenu(                                \
             static_cast<int>(message.m_wParam), *reinterpret_cast<const CPoint*>(message.m_lParam)); \
     }},
