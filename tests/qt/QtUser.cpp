/*
 * Plays a user at the program's dialogs from a thread other than the widgets' one. An action gets
 * a number, posts its input to the widgets' thread and blocks in WaitForAction, while Poll looks
 * there until the program waits for input again or has ended. Start runs the whole program inside
 * one such posted call, so later inputs are handled by the event loops nested in it. Readings go
 * through OnWidgetThread, which blocks until the value is fetched. The mutex guards the number of
 * the last action done, the refusal flag and the exit code; m_inputs is touched on the widgets'
 * thread only.
 */
#include "QtUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "QtTestSupport.h"
#include "kestrum/Resources.h"
#include "kit/ui/WinApp.h"
#include "kit/ui/qt/Cp1252.h"

namespace {

// The longest an action may take until the program waits again; after it WaitForAction fails the
// test.
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

Qt::Key QtKeyOf(EKey eKey)
{
    switch (eKey) {
    case EKey::Tab: return Qt::Key_Tab;
    // The main Enter key; Qt::Key_Enter would be the one on the keypad.
    case EKey::Enter: return Qt::Key_Return;
    case EKey::Escape: return Qt::Key_Escape;
    case EKey::Space: return Qt::Key_Space;
    case EKey::Left: return Qt::Key_Left;
    case EKey::Up: return Qt::Key_Up;
    case EKey::Right: return Qt::Key_Right;
    case EKey::Down: return Qt::Key_Down;
    case EKey::F1: return Qt::Key_F1;
    case EKey::F4: return Qt::Key_F4;
    case EKey::F10: return Qt::Key_F10;
    case EKey::Apps: return Qt::Key_Menu;
    }
    // Letters have to come as capitals: 'A' is 0x41, the value of Qt::Key_A.
    return Qt::Key(static_cast<int>(eKey)); // a letter or digit: Qt's key codes are its ASCII
}

// Null when the dialog has no such control or it is not a table, which the callers treat as a
// refused input or an empty reading.
QTableView* ListOf(CQtDialog& dialog, int nID)
{
    return qobject_cast<QTableView*>(dialog.GetControl(nID));
}

// Where a mouse click lands on a control: at the left, inside a check box's or radio
// button's box, and inside a push button.
QPoint ClickPoint(const QWidget& widget)
{
    // A control 200 wide is clicked at x 8, one only 10 wide at x 5, its middle.
    return QPoint(std::min(8, widget.width() / 2), widget.height() / 2);
}

// Mouse input at row nRow's label (nRow -1: below the last row), sent to the window as the
// window system sends it, so that a right click asks for the context menu.
bool MouseAtRow(QTableView& list, int nRow, Qt::MouseButton eButton, Qt::KeyboardModifiers modifiers)
{
    const int nRows = list.model()->rowCount();
    if (nRow >= nRows)
        return false;
    QPoint at;
    if (nRow >= 0) {
        at = list.visualRect(list.model()->index(nRow, 0)).center();
    } else {
        const QRect last = nRows > 0 ? list.visualRect(list.model()->index(nRows - 1, 0)) : QRect(0, 0, 10, 0);
        at = QPoint(last.left() + 5, last.bottom() + 6);
        if (at.y() >= list.viewport()->height())
            return false; // no room below the rows
    }
    QWidget* pWindow = list.window();
    // The click goes to the native window, so the point is mapped from the list's viewport to the
    // window's coordinates.
    QTest::mouseClick(pWindow->windowHandle(), eButton, modifiers, list.viewport()->mapTo(pWindow, at));
    return true;
}

} // namespace

// Lives on the widgets' thread: records the texts of each dialog's controls when its window
// is first shown, and is the context of all the user posts there, so nothing of it runs
// once the user is gone.
class CQtUser::CShowWatch final : public QObject {
public:
    // A filter on the application object sees the events of all its widgets before they do, so the
    // texts are taken before the window handles its own show event.
    explicit CShowWatch(CQtUser& user) : m_user(user) { qApp->installEventFilter(this); }
    ~CShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Show)
            return false;
        const auto& dialogs = m_user.m_backend.GetDialogs();
        // Entries are keyed by the dialog's address. Those of closed dialogs go first, or a new
        // dialog at a reused address would pass for one already recorded.
        std::erase_if(m_user.m_textsWhenShown, [&dialogs](const auto& entry) {
            return std::find(dialogs.begin(), dialogs.end(), entry.first) == dialogs.end();
        });
        for (const CQtDialog* pDialog : dialogs) {
            // A dialog hidden and shown again keeps the texts of its first showing.
            if (pDialog->GetWindow() != pWatched || m_user.m_textsWhenShown.contains(pDialog))
                continue;
            auto& texts = m_user.m_textsWhenShown[pDialog];
            for (const CControlTemplate& control :
                 KestrumResources().FindTemplate(pDialog->GetTemplateID())->m_controls)
                texts.emplace(control.m_nID, pDialog->GetControlText(control.m_nID));
        }
        // False in each case: the filter only looks, and every event goes on to its receiver.
        return false;
    }

private:
    CQtUser& m_user;
};

CQtUser::CQtUser(CQtBackend& backend) : m_backend(backend)
{
    // Created on the widgets' thread so that the calls posted to it and the timers with it as
    // context run there.
    OnWidgetThread([this] { m_pShowWatch = std::make_unique<CShowWatch>(*this); });
}

CQtUser::~CQtUser()
{
    // Ending one dialog may let the program open another, so this repeats until the program has
    // returned: at most 100 rounds of up to 100 ms, about ten seconds.
    for (int nTry = 0; m_bStarted && !m_bFinished && nTry < 100; ++nTry) {
        OnWidgetThread([this] {
            // An open popup runs a loop above the dialogs' loops and has to close before they can
            // end.
            if (QWidget* pPopup = QApplication::activePopupWidget())
                pPopup->close();
            for (CQtDialog* pDialog : m_backend.GetDialogs())
                pDialog->EndModalLoop();
        });
        // Locked only now: the program's end needs the mutex on the widgets' thread, and holding
        // it during OnWidgetThread could block both threads for good.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bFinished.load(); });
    }
    // Destroyed on its own thread, which also drops the calls and timers still queued for it.
    OnWidgetThread([this] { m_pShowWatch.reset(); });
}

// Must not be called on the widgets' thread, where a blocking queued call would wait for itself.
// As it returns only after fn has run, fn may capture the caller's locals by reference.
void CQtUser::OnWidgetThread(const std::function<void()>& fn)
{
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

CQtDialog* CQtUser::Front() const
{
    // The dialog opened last stands at the end of the list. Like Find, this reads the back end's
    // list and belongs on the widgets' thread.
    const auto& dialogs = m_backend.GetDialogs();
    return dialogs.empty() ? nullptr : dialogs.back();
}

CQtDialog* CQtUser::Find(int nTemplate) const
{
    // Template 0 stands for the dialog in front.
    if (nTemplate == 0)
        return Front();
    for (CQtDialog* pDialog : m_backend.GetDialogs())
        if (pDialog->GetTemplateID() == nTemplate)
            return pDialog;
    return nullptr;
}

bool CQtUser::Start(std::function<int()> fnProgram)
{
    const int nAction = ++m_nAction;
    m_bStarted = true;
    QMetaObject::invokeMethod(m_pShowWatch.get(), [this, nAction, fnProgram] {
        // Polling has to start before the program does, because fnProgram returns only at the
        // program's end. The timers fire in the event loops of its dialogs.
        Poll(nAction, false, false);
        // With 0 as the base, a single open dialog is enough for the program to count as waiting.
        m_inputs.push_back(0);
        const int nExitCode = fnProgram();
        m_inputs.pop_back();
        // Code and flag change under one lock, so a thread that waits on m_changed cannot miss the
        // end between its check and its sleep.
        std::lock_guard lock(m_mutex);
        m_nExitCode = nExitCode;
        m_bFinished = true;
        m_changed.notify_all();
    }, Qt::QueuedConnection);
    return WaitForAction(nAction);
}

// Returns true when the input was made and the program then came to wait again. fnInput and what
// it captures are held by value, since a wait that times out can return before the input has run.
bool CQtUser::Act(std::function<bool(CQtDialog&)> fnInput, bool bOpensMenu)
{
    if (m_bFinished)
        return false;
    const int nAction = ++m_nAction;
    QMetaObject::invokeMethod(m_pShowWatch.get(), [this, nAction, fnInput, bOpensMenu] {
        CQtDialog* pFront = Front();
        // Input goes to the dialog in front, when it takes input; a message box or a
        // disabled window is in the way.
        const QWidget* pModal = QApplication::activeModalWidget();
        if (pFront == nullptr || !pFront->IsWindowEnabled() ||
            (pModal != nullptr && pModal != pFront->GetWindow())) {
            Refuse(nAction);
            return;
        }
        // Started before the input, since a click that opens a modal dialog returns only when that
        // dialog closes.
        Poll(nAction, bOpensMenu, false);
        // The number of dialogs open before the input tells IsWaitingForInput later whether the
        // input has opened another.
        m_inputs.push_back(m_backend.GetDialogs().size());
        const bool bDone = fnInput(*pFront);
        m_inputs.pop_back();
        // Poll is already running for this action, so only the refusal is noted and the action is
        // not marked done here, unlike in Refuse.
        if (!bDone) {
            std::lock_guard lock(m_mutex);
            m_bRefused = true;
        }
    }, Qt::QueuedConnection);
    return WaitForAction(nAction);
}

// Ends an action that never started Poll; without it the test's thread would sit out WAIT_LIMIT.
void CQtUser::Refuse(int nAction)
{
    std::lock_guard lock(m_mutex);
    m_bRefused = true;
    m_nActionDone = nAction;
    m_changed.notify_all();
}

bool CQtUser::WaitForAction(int nAction)
{
    std::unique_lock lock(m_mutex);
    const bool bEnded = m_changed.wait_for(lock, WAIT_LIMIT, [this, nAction] {
        return m_nActionDone >= nAction;
    });
    const bool bRefused = m_bRefused;
    // Cleared for the next action, as the flag carries no action number.
    m_bRefused = false;
    if (!bEnded)
        ADD_FAILURE() << "the program did not come back to wait for input";
    return bEnded && !bRefused;
}

void CQtUser::Poll(int nAction, bool bOpensMenu, bool bWaitedBefore)
{
    if (nAction != m_nAction)
        return; // the test has gone on without this action's end
    // A finished program counts as waiting, or the action that closed its last dialog would never
    // end.
    const bool bWaiting = m_bFinished || IsWaitingForInput(bOpensMenu);
    // Two looks in a row, 2 ms apart, must find the program waiting, so a moment of rest between
    // two events does not end the action.
    if (bWaiting && bWaitedBefore) {
        std::lock_guard lock(m_mutex);
        m_nActionDone = nAction;
        m_changed.notify_all();
        return;
    }
    QTimer::singleShot(2, m_pShowWatch.get(), [this, nAction, bOpensMenu, bWaiting] { Poll(nAction, bOpensMenu, bWaiting); });
}

bool CQtUser::IsWaitingForInput(bool bOpensMenu)
{
    // An open popup takes the input. It ends the action that was to open it, while for any other
    // action the program is not yet back at a dialog.
    if (QWidget* pPopup = QApplication::activePopupWidget())
        return bOpensMenu && pPopup->isVisible();
    if (bOpensMenu)
        return false;
    // A network operation under way handles events between its waits: the program is at
    // work, not waiting for the user, unless the user watches the work.
    if (AfxIsPumpingEvents()) {
        if (!m_bWatchWork)
            return false;
        // The user who watches acts between the waits, inside the handler of the input that
        // started the work.
        QWidget* pFront = Front() != nullptr ? Front()->GetWindow() : nullptr;
        return pFront != nullptr && pFront->isVisible();
    }
    // An input still handled waits for the user only in a dialog it opened.
    if (!m_inputs.empty() && m_backend.GetDialogs().size() <= m_inputs.back())
        return false;
    QWidget* pWindow = Front() != nullptr ? Front()->GetWindow() : nullptr;
    if (pWindow == nullptr || !pWindow->isVisible())
        return false;
    if (!pWindow->isActiveWindow() && QApplication::activeModalWidget() == pWindow)
        pWindow->activateWindow(); // what the window manager does when the window above closes
    // Activation may take effect only through the event loop, in which case this look fails and a
    // later one of Poll's succeeds.
    return IsReadyForInput(*pWindow);
}

// ---- Actions.

bool CQtUser::Click(int nID)
{
    return Act([nID](CQtDialog& dialog) {
        QWidget* pControl = dialog.GetControl(nID);
        // The click function reports nothing back, so a control no user could click is refused
        // beforehand.
        if (pControl == nullptr || !pControl->isVisible() || !pControl->isEnabled())
            return false;
        QTest::mouseClick(pControl, Qt::LeftButton, Qt::NoModifier, ClickPoint(*pControl));
        return true;
    });
}

bool CQtUser::Type(int nID, std::string_view strText)
{
    // Converted to a string of its own before posting, so that the lambda does not depend on the
    // caller's view.
    const QString strTyped = FromCp1252(strText);
    return Act([nID, strTyped](CQtDialog& dialog) {
        auto* pEdit = qobject_cast<QLineEdit*>(dialog.GetControl(nID));
        if (pEdit == nullptr || !pEdit->isEnabled())
            return false;
        // The click gives the box the focus, which TypeText needs. Near the right edge it sets the
        // caret behind a text that ends before that point, so the typing is appended.
        QTest::mouseClick(pEdit, Qt::LeftButton, Qt::NoModifier, QPoint(pEdit->width() - 3, pEdit->height() / 2));
        TypeText(dialog, strTyped);
        return true;
    });
}

bool CQtUser::Clear(int nID)
{
    return Act([nID](CQtDialog& dialog) {
        auto* pEdit = qobject_cast<QLineEdit*>(dialog.GetControl(nID));
        if (pEdit == nullptr || !pEdit->isEnabled())
            return false;
        QTest::mouseClick(pEdit, Qt::LeftButton, Qt::NoModifier, QPoint(pEdit->width() - 3, pEdit->height() / 2));
        // Both keys go to the focus control, so the click has to come first.
        PressKey(dialog, Qt::Key_A, Qt::ControlModifier);
        PressKey(dialog, Qt::Key_Delete);
        return true;
    });
}

bool CQtUser::Press(EKey eKey, bool bShift, bool bCtrl, bool bAlt)
{
    // Starts out empty. The modifiers travel with the key event itself; no separate presses of
    // Shift, Ctrl or Alt are sent.
    Qt::KeyboardModifiers modifiers;
    if (bShift)
        modifiers |= Qt::ShiftModifier;
    if (bCtrl)
        modifiers |= Qt::ControlModifier;
    if (bAlt)
        modifiers |= Qt::AltModifier;
    // Shift+Tab arrives from the keyboard as the back tab key.
    const Qt::Key eQtKey = eKey == EKey::Tab && bShift ? Qt::Key_Backtab : QtKeyOf(eKey);
    return Act([eQtKey, modifiers](CQtDialog& dialog) {
        PressKey(dialog, eQtKey, modifiers);
        return true;
    });
}

bool CQtUser::ClickColumn(int nID, int nColumn)
{
    return Act([nID, nColumn](CQtDialog& dialog) {
        QTableView* pList = ListOf(dialog, nID);
        if (pList == nullptr || nColumn >= pList->model()->columnCount())
            return false;
        ClickHeader(*pList, nColumn);
        return true;
    });
}

bool CQtUser::ClickRow(int nID, int nRow, bool bShift, bool bCtrl)
{
    // MouseAtRow takes a negative row as the space below the rows, which only RightClick offers.
    if (nRow < 0)
        return false;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (bShift)
        modifiers |= Qt::ShiftModifier;
    if (bCtrl)
        modifiers |= Qt::ControlModifier;
    return Act([nID, nRow, modifiers](CQtDialog& dialog) {
        QTableView* pList = ListOf(dialog, nID);
        return pList != nullptr && MouseAtRow(*pList, nRow, Qt::LeftButton, modifiers);
    });
}

bool CQtUser::RightClick(int nID, int nRow)
{
    // Passed on with bOpensMenu set: the action is over when a popup is visible, not when the
    // dialog is ready again.
    return Act([nID, nRow](CQtDialog& dialog) {
        QTableView* pList = ListOf(dialog, nID);
        return pList != nullptr && MouseAtRow(*pList, nRow, Qt::RightButton, Qt::NoModifier);
    }, true);
}

std::vector<CPopupMenuEntry> CQtUser::PopupEntries()
{
    std::vector<CPopupMenuEntry> entries;
    OnWidgetThread([&] {
        const CQtDialog* pFront = Front();
        const QMenu* pMenu = pFront != nullptr ? pFront->GetPopupMenu() : nullptr;
        // The result stays empty when no menu is open. A separator becomes an entry with default
        // values, which keeps the positions of the others.
        if (pMenu == nullptr || !pMenu->isVisible())
            return;
        for (const QAction* pAction : pMenu->actions())
            entries.push_back(pAction->isSeparator()
                                  ? CPopupMenuEntry{}
                                  : CPopupMenuEntry{pAction->data().toUInt(), ToCp1252(pAction->text()),
                                                    pAction->isEnabled()});
    });
    return entries;
}

bool CQtUser::DismissPopup()
{
    // Escape at the menu, which has the keyboard while it is open.
    const int nAction = ++m_nAction;
    // Not sent through Act, which would hand the key to the dialog under the menu.
    QMetaObject::invokeMethod(m_pShowWatch.get(), [this, nAction] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) {
            Refuse(nAction);
            return;
        }
        // The action ends only when the menu is gone and the dialog in front waits again.
        Poll(nAction, false, false);
        m_inputs.push_back(m_backend.GetDialogs().size());
        QTest::keyClick(pMenu, Qt::Key_Escape);
        m_inputs.pop_back();
    }, Qt::QueuedConnection);
    return WaitForAction(nAction);
}

std::string CQtUser::ClipboardText()
{
    std::string strText;
    // The text comes back as UTF-8, unlike the control texts and menu texts converted with
    // ToCp1252.
    OnWidgetThread([&] { strText = QGuiApplication::clipboard()->text().toUtf8().toStdString(); });
    return strText;
}

bool CQtUser::ChooseMenuEntry(unsigned nCommand)
{
    bool bHeld = false;
    // Looked up before the menu is opened, so that an unknown command returns false without
    // leaving a menu on the screen.
    OnWidgetThread([&] {
        if (CQtDialog* pFront = Front(); pFront != nullptr && pFront->GetSystemMenu() != nullptr)
            for (const QAction* pAction : pFront->GetSystemMenu()->actions())
                bHeld = bHeld || (!pAction->isSeparator() && pAction->data().toUInt() == nCommand);
    });
    if (!bHeld)
        return false;
    const bool bOpen = Act([](CQtDialog& dialog) {
        // Alt+Space opens the window menu, as on the keyboard.
        PressKey(dialog, Qt::Key_Space, Qt::AltModifier);
        return true;
    }, true);
    if (!bOpen)
        return false;
    // The menu is a popup: the click goes to it, not to the dialog under it.
    const int nAction = ++m_nAction;
    QMetaObject::invokeMethod(m_pShowWatch.get(), [this, nAction, nCommand] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) {
            Refuse(nAction);
            return;
        }
        Poll(nAction, false, false);
        m_inputs.push_back(m_backend.GetDialogs().size());
        for (QAction* pAction : pMenu->actions())
            if (!pAction->isSeparator() && pAction->data().toUInt() == nCommand) {
                QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, pMenu->actionGeometry(pAction).center());
                // One click only. The command's handler may have run a whole dialog by the time
                // mouseClick returns, so the list of actions is not walked further.
                break;
            }
        m_inputs.pop_back();
    }, Qt::QueuedConnection);
    return WaitForAction(nAction);
}

bool CQtUser::CloseBox()
{
    return Act([](CQtDialog& dialog) {
        // close() sends the close event that the title bar's button causes. True says only that it
        // was sent, not that the window closed.
        dialog.GetWindow()->close();
        return true;
    });
}

// ---- Readings.

void CQtUser::WatchWork(bool bWatch)
{
    // Has to change before the wait below: with the flag still set, an operation under way would
    // count as waiting and the wait would end in the middle of it.
    m_bWatchWork = bWatch;
    if (!bWatch && !m_bFinished)
        Act([](CQtDialog&) { return true; }); // no input: only the wait until the program is idle
}

bool CQtUser::IsFinished()
{
    return m_bFinished;
}

int CQtUser::ExitCode()
{
    // Holds the program's result once IsFinished is true.
    std::lock_guard lock(m_mutex);
    return m_nExitCode;
}

std::vector<int> CQtUser::OpenDialogs()
{
    std::vector<int> open;
    OnWidgetThread([&] {
        // Listed in the back end's order, the dialog in front last; hidden ones are left out.
        for (const CQtDialog* pDialog : m_backend.GetDialogs())
            if (pDialog->GetWindow()->isVisible())
                open.push_back(pDialog->GetTemplateID());
    });
    return open;
}

int CQtUser::ActiveDialog()
{
    int nTemplate = 0;
    OnWidgetThread([&] {
        // A front dialog whose window is hidden gives 0, the same as no dialog at all.
        if (const CQtDialog* pFront = Front(); pFront != nullptr && pFront->GetWindow()->isVisible())
            nTemplate = pFront->GetTemplateID();
    });
    return nTemplate;
}

bool CQtUser::IsDialogEnabled(int nTemplate)
{
    bool bEnabled = false;
    OnWidgetThread([&] {
        // A dialog that is not open reads as disabled.
        if (const CQtDialog* pDialog = Find(nTemplate))
            bEnabled = pDialog->IsWindowEnabled();
    });
    return bEnabled;
}

std::string CQtUser::Text(int nID, int nTemplate)
{
    std::string strText;
    OnWidgetThread([&] {
        // An empty text can also mean that no such dialog is open.
        if (const CQtDialog* pDialog = Find(nTemplate))
            strText = pDialog->GetControlText(nID);
    });
    return strText;
}

std::string CQtUser::WindowPixels()
{
    std::string strPixels;
    OnWidgetThread([&] {
        const CQtDialog* pFront = Front();
        QWidget* pWindow = pFront != nullptr ? pFront->GetWindow() : nullptr;
        if (pWindow == nullptr || pWindow->screen() == nullptr)
            return;
        // The screen's grab reads the window's backing store: what was painted into it, where
        // QWidget::grab would paint the widgets anew.
        const QImage image = pWindow->screen()->grabWindow(pWindow->winId()).toImage();
        // The raw image, padding at the line ends included: good for comparing two readings of one
        // window, not for reading single pixels. The bytes are copied because the image goes at
        // the end of the lambda.
        strPixels.assign(reinterpret_cast<const char*>(image.constBits()), static_cast<std::size_t>(image.sizeInBytes()));
    });
    return strPixels;
}

std::vector<CUserControlPlace> CQtUser::ControlPlaces()
{
    std::vector<CUserControlPlace> places;
    OnWidgetThread([&] {
        const CQtDialog* pFront = Front();
        if (pFront == nullptr)
            return;
        const CDialogTemplate* pTemplate = KestrumResources().FindTemplate(pFront->GetTemplateID());
        if (pTemplate == nullptr)
            return;
        const auto& controls = pTemplate->m_controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // Fetched by position in the template rather than by number, as several controls may
            // share a number.
            const QWidget* pWidget = pFront->GetControlAt(i);
            if (pWidget == nullptr)
                continue;
            // In the client area: the window's own widget holds the controls directly.
            const QRect rect(pWidget->mapTo(pFront->GetWindow(), QPoint(0, 0)), pWidget->size());
            // Right and bottom lie just outside the control: left 10 and width 50 give 60, where
            // QRect::right() would say 59.
            places.push_back({controls[i].m_nID, rect.left(), rect.top(), rect.left() + rect.width(),
                              rect.top() + rect.height()});
        }
    });
    return places;
}

CSize CQtUser::ClientSize()
{
    CSize size;
    OnWidgetThread([&] {
        if (const CQtDialog* pFront = Front())
            size = pFront->GetClientSize();
    });
    return size;
}

std::string CQtUser::Tooltip(int nID, int nTemplate)
{
    std::string strText;
    OnWidgetThread([&] {
        if (const CQtDialog* pDialog = Find(nTemplate))
            if (const QWidget* pWidget = pDialog->GetControl(nID))
                strText = ToCp1252(pWidget->toolTip());
    });
    return strText;
}

std::string CQtUser::TextWhenShown(int nID)
{
    std::string strText;
    OnWidgetThread([&] {
        // Gives the text from the front dialog's first showing, even if the control has changed
        // since. With no dialog the search is for null and finds nothing.
        const auto texts = m_textsWhenShown.find(Front());
        if (texts != m_textsWhenShown.end() && texts->second.contains(nID))
            strText = texts->second.at(nID);
    });
    return strText;
}

int CQtUser::Check(int nID)
{
    int nCheck = 0;
    OnWidgetThread([&] {
        if (const CQtDialog* pFront = Front())
            nCheck = pFront->GetCheck(nID);
    });
    return nCheck;
}

int CQtUser::Focus()
{
    int nID = 0;
    OnWidgetThread([&] {
        if (CQtDialog* pFront = Front())
            nID = FocusedID(*pFront);
    });
    return nID;
}

std::vector<std::vector<std::string>> CQtUser::Rows(int nID)
{
    std::vector<std::vector<std::string>> rows;
    OnWidgetThread([&] {
        const QTableView* pList = Front() != nullptr ? ListOf(*Front(), nID) : nullptr;
        if (pList == nullptr)
            return;
        const QAbstractItemModel& model = *pList->model();
        for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int nColumn = 0; nColumn < model.columnCount(); ++nColumn)
                row.push_back(ToCp1252(model.index(nRow, nColumn).data().toString()));
        }
    });
    return rows;
}

std::vector<unsigned> CQtUser::RowStates(int nID)
{
    std::vector<unsigned> states;
    OnWidgetThread([&] {
        const QTableView* pList = Front() != nullptr ? ListOf(*Front(), nID) : nullptr;
        if (pList == nullptr)
            return;
        const QItemSelectionModel& selection = *pList->selectionModel();
        for (int nRow = 0; nRow < pList->model()->rowCount(); ++nRow)
            states.push_back((selection.isRowSelected(nRow) ? LVIS_SELECTED : 0u) |
                             (selection.currentIndex().row() == nRow ? LVIS_FOCUSED : 0u));
    });
    return states;
}

std::vector<CUserColumn> CQtUser::Columns(int nID)
{
    std::vector<CUserColumn> columns;
    OnWidgetThread([&] {
        CQtDialog* pFront = Front();
        const QTableView* pList = pFront != nullptr ? ListOf(*pFront, nID) : nullptr;
        if (pList == nullptr)
            return;
        const QAbstractItemModel& model = *pList->model();
        for (int nColumn = 0; nColumn < model.columnCount(); ++nColumn) {
            const int nAlign = model.headerData(nColumn, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
            columns.push_back({ToCp1252(model.headerData(nColumn, Qt::Horizontal).toString()),
                               (nAlign & Qt::AlignRight) ? LVCFMT_RIGHT : LVCFMT_LEFT,
                               pFront->GetColumnWidth(nID, nColumn)});
        }
    });
    return columns;
}

std::vector<CUserMenuEntry> CQtUser::SystemMenu()
{
    std::vector<CUserMenuEntry> entries;
    OnWidgetThread([&] {
        const CQtDialog* pFront = Front();
        // No dialog and a dialog without a window menu both give an empty list.
        if (pFront == nullptr || pFront->GetSystemMenu() == nullptr)
            return;
        for (const QAction* pAction : pFront->GetSystemMenu()->actions())
            entries.push_back(pAction->isSeparator()
                                  ? CUserMenuEntry{0, {}, true}
                                  : CUserMenuEntry{pAction->data().toUInt(), ToCp1252(pAction->text()), false});
    });
    return entries;
}
