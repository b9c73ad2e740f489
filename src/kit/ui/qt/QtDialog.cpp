#include "kit/ui/qt/QtDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QValidator>
#include <QWindow>

#include "kit/ui/AutoCheck.h"
#include "kit/ui/EditRules.h"
#include "kit/sys/ServerText.h"
#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/DialogUnits.h"
#include "kit/ui/qt/FirstLineValidator.h"
#include "kit/ui/qt/FocusMarkStyle.h"
#include "kit/ui/qt/GroupFrame.h"
#include "kit/ui/qt/IconImage.h"
#include "kit/ui/qt/ListModel.h"
#include "kit/ui/qt/ReadOnlyEdit.h"
#include "kit/ui/qt/QtBackend.h"
#include "kit/ui/qt/ReportView.h"

// The top-level window of a dialog. It hands everything it hears to its CQtDialog, and it is
// the event filter of all its widgets.
class CDialogWindow final : public QWidget {
public:
    CDialogWindow(CQtDialog& dialog, QWidget* pParent, Qt::WindowFlags flags)
        : QWidget(pParent, flags), m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        return m_dialog.FilterEvent(pWatched, pEvent);
    }

    void closeEvent(QCloseEvent* pEvent) override
    {
        // The close box is a request: the program decides, through SC_CLOSE.
        pEvent->ignore();
        m_dialog.OnClose();
    }

    void contextMenuEvent(QContextMenuEvent* pEvent) override
    {
        m_dialog.ShowSystemMenu(pEvent->globalPos());
    }

    void paintEvent(QPaintEvent*) override { m_dialog.Paint(); }

    void resizeEvent(QResizeEvent* pEvent) override
    {
        QWidget::resizeEvent(pEvent);
        m_dialog.OnResized();
    }

    void changeEvent(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::WindowStateChange && pEvent->spontaneous() && isMinimized())
            m_dialog.OnMinimized();
        QWidget::changeEvent(pEvent);
    }

private:
    CQtDialog& m_dialog;
};

namespace {

// Painting inside the window's paint event; outside it, nothing is drawn.
class CQtPainter final : public CBackendPainter {
public:
    CQtPainter(QWidget* pWidget, QSize iconSize) : m_pWidget(pWidget), m_iconSize(iconSize)
    {
        if (pWidget != nullptr)
            m_painter.begin(pWidget);
    }

    void EraseIconBackground() override
    {
        if (m_painter.isActive())
            m_painter.fillRect(m_pWidget->rect(), m_pWidget->palette().window());
    }

    void DrawIcon(int x, int y, const CIcon& icon) override
    {
        if (m_painter.isActive())
            m_painter.drawImage(QRect(QPoint(x, y), m_iconSize), ImageOfIcon(icon));
    }

private:
    QWidget* m_pWidget;
    QSize m_iconSize;
    QPainter m_painter;
};

// A static's text with its '&' marks as rich text: the marked letter underlined, "&&" as '&'.
QString LabelHtml(const std::string& strText)
{
    QString strHtml;
    bool bMarked = false;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '&' && i + 1 < strText.size()) {
            ++i;
            if (strText[i] != '&' && !bMarked) {
                bMarked = true;
                strHtml += QStringLiteral("<u>") +
                           FromCp1252(std::string_view(&strText[i], 1)).toHtmlEscaped() +
                           QStringLiteral("</u>");
                continue;
            }
        }
        strHtml += FromCp1252(std::string_view(&strText[i], 1)).toHtmlEscaped();
    }
    return strHtml;
}

QLineEdit* EditOf(QWidget* pWidget)
{
    return dynamic_cast<QLineEdit*>(pWidget);
}

QAbstractButton* ButtonOf(QWidget* pWidget)
{
    return dynamic_cast<QAbstractButton*>(pWidget);
}

bool IsInputEvent(QEvent::Type eType)
{
    switch (eType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- The window.

CQtDialog::CQtDialog(CQtBackend& backend, const CDialogTemplate& dialogTemplate,
                     const CResourceTable& resources, CQtDialog* pOwner, CDialogEvents& events)
    : m_backend(backend), m_template(dialogTemplate), m_events(events)
{
    const std::uint32_t dwStyle = dialogTemplate.m_dwStyle;
    // An owned dialog stays above its owner; the main dialog is an ordinary window with its
    // own taskbar entry.
    Qt::WindowFlags flags = pOwner != nullptr && !(dialogTemplate.m_dwExStyle & WS_EX_APPWINDOW)
                                ? Qt::Dialog
                                : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dwStyle & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dwStyle & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if ((dwStyle & WS_MAXIMIZEBOX) && (dwStyle & WS_THICKFRAME))
        flags |= Qt::WindowMaximizeButtonHint;

    m_pWindow = new CDialogWindow(*this, pOwner != nullptr ? pOwner->GetWindow() : nullptr, flags);
    m_pWindow->setWindowModality(Qt::ApplicationModal);
    m_pWindow->setWindowTitle(FromCp1252(dialogTemplate.m_strCaption));
    // If the owner's window goes first it takes ours with it: forget the widgets then.
    QObject::connect(m_pWindow, &QObject::destroyed, [this] {
        m_controls.clear();
        m_pSystemMenu = nullptr;
    });

    if (dwStyle & WS_SYSMENU) {
        m_pSystemMenu = new QMenu(m_pWindow);
        m_pSystemMenu->addAction(QStringLiteral("&Move"))->setData(unsigned(SC_MOVE));
        m_pSystemMenu->addAction(QStringLiteral("&Close\tAlt+F4"))->setData(unsigned(SC_CLOSE));
    }

    CreateControls(resources);
    m_backend.m_dialogs.push_back(this);
}

CQtDialog::~CQtDialog()
{
    auto& dialogs = m_backend.m_dialogs;
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    if (m_pWindow) {
        QObject::disconnect(m_pWindow, &QObject::destroyed, nullptr, nullptr);
        delete m_pWindow.data();
    }
}

void CQtDialog::CreateControls(const CResourceTable& resources)
{
    const QFont font = DialogFont(m_template);
    m_pWindow->setFont(font);
    m_baseUnits = BaseUnits(font);
    const QRect client = MapDialogRect(0, 0, m_template.m_cx, m_template.m_cy, m_baseUnits);
    if (m_template.m_dwStyle & WS_THICKFRAME) {
        m_pWindow->resize(client.size());
        m_pWindow->setMinimumSize(client.size()); // the template's size is the smallest
    } else
        m_pWindow->setFixedSize(client.size());

    m_reportedSize = client.size();
    m_controls.reserve(m_template.m_controls.size());
    for (const CControlTemplate& controlTemplate : m_template.m_controls) {
        CControl& control = m_controls.emplace_back(
            CControl{&controlTemplate, nullptr, nullptr, nullptr, std::string(controlTemplate.m_strText)});
        control.m_pWidget = CreateControl(control, resources);
        QWidget* pWidget = control.m_pWidget;
        control.m_place = MapDialogRect(controlTemplate.m_x, controlTemplate.m_y, controlTemplate.m_cx,
                                        controlTemplate.m_cy, m_baseUnits);
        if (!IsStaticIcon(controlTemplate)) // an icon sizes itself to the icon
            pWidget->setGeometry(control.m_place);
        pWidget->setEnabled(!(controlTemplate.m_dwStyle & WS_DISABLED));
        pWidget->setVisible(controlTemplate.m_dwStyle & WS_VISIBLE);
        ShowText(control);
    }
    ConnectLabels();
    GroupRadioButtons();
    // Edit boxes tell of every change of their text from now on, the program's too, as the
    // platform's do (EN_CHANGE); their first texts above are no change.
    for (const CControl& control : m_controls)
        if (QLineEdit* pEdit = EditOf(control.m_pWidget)) {
            const int nID = control.m_pTemplate->m_nID;
            QObject::connect(pEdit, &QLineEdit::textChanged, [this, nID] { m_events.OnCommand(nID, EN_CHANGE); });
        }
    // The first control of a template lies on top, as the platform stacks them.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        it->m_pWidget->raise();

    m_pWindow->installEventFilter(m_pWindow);
    for (QWidget* pChild : m_pWindow->findChildren<QWidget*>())
        pChild->installEventFilter(m_pWindow);
}

QWidget* CQtDialog::CreateControl(CControl& control, const CResourceTable& resources)
{
    const CControlTemplate& controlTemplate = *control.m_pTemplate;
    const int nID = controlTemplate.m_nID;
    const std::uint32_t dwStyle = controlTemplate.m_dwStyle;
    switch (controlTemplate.m_eClass) {
    case EControlClass::Button: {
        if (IsGroupBox(controlTemplate))
            return new CGroupFrame(m_pWindow);
        if (IsCheckBox(controlTemplate)) {
            auto* pCheck = new QCheckBox(m_pWindow);
            const bool bAuto = (dwStyle & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            QObject::connect(pCheck, &QCheckBox::clicked, [this, pCheck, nID, bAuto] {
                if (!bAuto) // a plain check box changes only when the program says so
                    pCheck->setChecked(!pCheck->isChecked());
                m_events.OnCommand(nID, BN_CLICKED);
            });
            pCheck->setContextMenuPolicy(Qt::PreventContextMenu);
            return pCheck;
        }
        if (IsRadioButton(controlTemplate)) {
            // The group is the template's (WS_GROUP), not the parent widget's: each group is
            // a button group that leaves the checking to the kit (GroupRadioButtons). Auto-
            // exclusive all the same, which is what makes Qt present it as a radio button.
            auto* pRadio = new QRadioButton(m_pWindow);
            pRadio->setAutoExclusive(true);
            const int nIndex = static_cast<int>(&controlTemplate - m_template.m_controls.data());
            const bool bAuto = IsAutoCheck(controlTemplate);
            QObject::connect(pRadio, &QRadioButton::clicked, [this, pRadio, nID, nIndex, bAuto] {
                pRadio->setChecked(!pRadio->isChecked()); // undo Qt's toggle; the kit decides
                if (bAuto)
                    ApplyAutoCheck(*this, m_template, nIndex);
                m_events.OnCommand(nID, BN_CLICKED);
            });
            pRadio->setContextMenuPolicy(Qt::PreventContextMenu);
            return pRadio;
        }
        auto* pButton = new QPushButton(m_pWindow);
        if (m_pFocusMarkStyle == nullptr) {
            m_pFocusMarkStyle = new CFocusMarkStyle();
            m_pFocusMarkStyle->setParent(m_pWindow);
        }
        pButton->setStyle(m_pFocusMarkStyle);
        pButton->setAutoDefault(false);
        pButton->setDefault(IsDefPushButton(controlTemplate));
        QObject::connect(pButton, &QPushButton::clicked,
                         [this, nID] { m_events.OnCommand(nID, BN_CLICKED); });
        pButton->setContextMenuPolicy(Qt::PreventContextMenu);
        return pButton;
    }
    case EControlClass::Edit: {
        auto* pEdit = dwStyle & ES_READONLY ? new CReadOnlyEdit(m_pWindow) : new QLineEdit(m_pWindow);
        pEdit->setFrame(dwStyle & WS_BORDER);
        if (dwStyle & ES_READONLY) // it looks like the dialog's face, as on the platform
            MatchReadOnlyBackground(pEdit);
        if (!(dwStyle & ES_MULTILINE))
            pEdit->setValidator(new CFirstLineValidator(pEdit));
        if (dwStyle & ES_PASSWORD)
            pEdit->setEchoMode(QLineEdit::Password); // dots; no copying out of it either
        return pEdit;
    }
    case EControlClass::Static: {
        auto* pLabel = new QLabel(m_pWindow);
        pLabel->setAttribute(Qt::WA_TransparentForMouseEvents); // part of the background
        if (IsStaticIcon(controlTemplate)) {
            const QSize iconSize(m_backend.GetIconSize().cx, m_backend.GetIconSize().cy);
            if (const CIcon* pIcon = resources.FindIcon(controlTemplate.m_nIcon))
                pLabel->setPixmap(QPixmap::fromImage(ImageOfIcon(*pIcon).scaled(
                    iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            const QRect place = MapDialogRect(controlTemplate.m_x, controlTemplate.m_y, 0, 0, m_baseUnits);
            pLabel->setGeometry(QRect(place.topLeft(), iconSize));
            return pLabel;
        }
        Qt::Alignment alignment = Qt::AlignLeft;
        if ((dwStyle & SS_TYPEMASK) == 1)
            alignment = Qt::AlignHCenter;
        else if ((dwStyle & SS_TYPEMASK) == 2)
            alignment = Qt::AlignRight;
        pLabel->setAlignment(alignment | Qt::AlignTop);
        return pLabel;
    }
    case EControlClass::ListView: {
        auto* pList = new CReportView(m_pWindow);
        auto* pModel = new CQtListModel();
        pModel->setParent(pList);
        pList->setModel(pModel);
        pList->setSelectionMode(dwStyle & LVS_SINGLESEL ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
        pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pList->setSortingEnabled(false); // the program sorts, when it hears of the click
        // A right click asks the program for the list's menu; the keyboard's ways (Shift+F10,
        // the Menu key) come through FilterKey.
        pList->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(pList, &QWidget::customContextMenuRequested, [this, nID, pList](const QPoint& pos) {
            const QPoint global = pList->viewport()->mapToGlobal(pos);
            m_events.OnContextMenu(nID, CPoint{global.x(), global.y()}, false);
        });
        QObject::connect(pList, &QAbstractItemView::doubleClicked,
                         [this, nID](const QModelIndex& index) { m_events.OnItemDoubleClick(nID, index.row()); });
        QHeaderView* pHeader = pList->horizontalHeader();
        pHeader->setStretchLastSection(false);
        pHeader->setSectionsMovable(false);
        pHeader->setSortIndicatorShown(false);
        pHeader->setSectionsClickable(!(dwStyle & LVS_NOSORTHEADER));
        QObject::connect(pHeader, &QHeaderView::sectionClicked, [this, nID](int nColumn) {
            m_events.OnColumnClick(nID, nColumn);
            // The header turns its arrow over by itself on a click; the program's mark stands
            // (a click the program ignores leaves it as it was).
            if (const CControl* pList = FindList(nID))
                ShowSortMark(*pList);
        });
        control.m_pModel = pModel;
        control.m_pList = pList;
        if (!(dwStyle & LVS_SHOWSELALWAYS))
            ShowListSelection(control, false);
        return pList;
    }
    }
    return new QWidget(m_pWindow);
}

void CQtDialog::ShowText(CControl& control)
{
    const CControlTemplate& controlTemplate = *control.m_pTemplate;
    QWidget* pWidget = control.m_pWidget;
    if (QLineEdit* pEdit = EditOf(pWidget)) {
        // Each new text reaches screen readers as the box's text-changed events, which they
        // read out from the program's output boxes; the same text again is no news, and a
        // read-only box does not send it ("Status: 0" after every connect).
        const QString strText = FromCp1252(control.m_strText);
        if (!pEdit->isReadOnly() || strText != pEdit->text())
            pEdit->setText(strText);
        pEdit->setCursorPosition(0);
    } else if (QAbstractButton* pButton = ButtonOf(pWidget)) {
        pButton->setText(FromCp1252(control.m_strText));
        // The dialog manager handles mnemonics; the button must not grab the key itself.
        pButton->setShortcut(QKeySequence());
    } else if (auto* pGroup = dynamic_cast<CGroupFrame*>(pWidget)) {
        pGroup->SetTitle(FromCp1252(control.m_strText));
        pGroup->setAccessibleName(FromCp1252(TextWithoutMarks(control.m_strText)));
    } else if (auto* pLabel = dynamic_cast<QLabel*>(pWidget); pLabel && IsStaticText(controlTemplate)) {
        const bool bMarked = !(controlTemplate.m_dwStyle & SS_NOPREFIX) &&
                             control.m_strText.find('&') != std::string::npos;
        pLabel->setTextFormat(bMarked ? Qt::RichText : Qt::PlainText);
        pLabel->setText(bMarked ? LabelHtml(control.m_strText) : FromCp1252(control.m_strText));
        // NOTE: the templates were measured with a narrower font than the desktop's; a
        // left-aligned label whose text runs a pixel or two past its box grows to the right
        // rather than lose the end of its last letter.
        const QRect place = control.m_place;
        const int nNeeded = pLabel->sizeHint().width();
        const bool bLeft = (controlTemplate.m_dwStyle & SS_TYPEMASK) == SS_LEFT;
        pLabel->setGeometry(bLeft && nNeeded > place.width()
                                ? QRect(place.topLeft(), QSize(nNeeded, place.height()))
                                : place);
        if (bMarked) // read out without the markup of the underlined letter
            pLabel->setAccessibleName(FromCp1252(TextWithoutMarks(control.m_strText)));
        RenameBuddy(control);
    }
}

QWidget* CQtDialog::GetWindow() const
{
    return m_pWindow.data();
}

QWidget* CQtDialog::GetControl(int nID) const
{
    const CControl* pControl = FindControl(nID);
    return pControl != nullptr ? pControl->m_pWidget : nullptr;
}

QWidget* CQtDialog::GetControlAt(std::size_t nIndex) const
{
    return nIndex < m_controls.size() ? m_controls[nIndex].m_pWidget : nullptr;
}

const CQtDialog::CControl* CQtDialog::FindControl(int nID) const
{
    if (nID == IDC_STATIC)
        return nullptr;
    for (const CControl& control : m_controls)
        if (control.m_pTemplate->m_nID == nID)
            return &control;
    return nullptr;
}

CQtDialog::CControl* CQtDialog::FindControl(int nID)
{
    return const_cast<CControl*>(std::as_const(*this).FindControl(nID));
}

const CQtDialog::CControl* CQtDialog::FindList(int nID) const
{
    const CControl* pControl = FindControl(nID);
    return pControl != nullptr && pControl->m_pModel != nullptr ? pControl : nullptr;
}

const CQtDialog::CControl* CQtDialog::ControlOf(const QWidget* pWidget) const
{
    for (const CControl& control : m_controls)
        if (control.m_pWidget == pWidget)
            return &control;
    return nullptr;
}

void CQtDialog::Show(CBackendDialog* pOwner)
{
    if (!m_pWindow)
        return;
    auto* pOwnerDialog = dynamic_cast<CQtDialog*>(pOwner);
    QWidget* pOwnerWindow = pOwnerDialog != nullptr ? pOwnerDialog->GetWindow() : nullptr;
    QScreen* pScreen = pOwnerWindow != nullptr ? pOwnerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect work = pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect over = pOwnerWindow != nullptr ? pOwnerWindow->frameGeometry() : work;
    const QSize size = m_pWindow->size();
    // Centred over the owner (or the work area), then pulled back onto the work area.
    int x = over.x() + (over.width() - size.width()) / 2;
    int y = over.y() + (over.height() - size.height()) / 2;
    x = std::max(work.left(), std::min(x, work.x() + work.width() - size.width()));
    y = std::max(work.top(), std::min(y, work.y() + work.height() - size.height()));
    m_pWindow->move(x, y);
    // A dialog opened while the keyboard is in use shows its focus marks from the start, as
    // the platform starts a new dialog's focus cues from how the user last gave input: here,
    // whether the window the user was in marks its focus.
    const QWidget* pFrom = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : pOwnerWindow;
    const bool bMarks = pFrom != nullptr && pFrom != m_pWindow && pFrom->testAttribute(Qt::WA_KeyboardFocusChange);
    m_pWindow->show();
    m_pWindow->activateWindow(); // without a window manager nothing else activates it
    if (bMarks) // after showing: Qt forgets the keyboard's use when a window is shown
        ShowFocusMarks();
}

void CQtDialog::RunModalLoop()
{
    if (!m_bEndModal && m_pWindow) {
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    m_bEndModal = false;
    if (m_pWindow)
        m_pWindow->hide();
}

void CQtDialog::EndModalLoop()
{
    m_bEndModal = true;
    if (m_pLoop != nullptr)
        m_pLoop->exit(0);
}

void CQtDialog::EnableWindow(bool bEnable)
{
    // NOTE: not QWidget::setEnabled, which would grey every control of the owner while a
    // secondary dialog is open; the window only stops taking input (FilterEvent).
    m_bEnabled = bEnable;
}

bool CQtDialog::IsWindowEnabled() const
{
    return m_bEnabled;
}

bool CQtDialog::IsIconic() const
{
    return m_pWindow && m_pWindow->isMinimized();
}

CSize CQtDialog::GetClientSize() const
{
    return m_pWindow ? CSize{m_pWindow->width(), m_pWindow->height()} : CSize{};
}

void CQtDialog::SetIcon(const CIcon* pIcon, bool bBig)
{
    (bBig ? m_imageBig : m_imageSmall) = pIcon != nullptr ? ImageOfIcon(*pIcon) : QImage();
    if (!m_pWindow)
        return;
    QIcon icon;
    const int nSmall = m_pWindow->style()->pixelMetric(QStyle::PM_SmallIconSize);
    if (!m_imageBig.isNull())
        icon.addPixmap(QPixmap::fromImage(m_imageBig));
    if (!m_imageSmall.isNull())
        icon.addPixmap(QPixmap::fromImage(
            m_imageSmall.scaled(nSmall, nSmall, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_pWindow->setWindowIcon(icon);
}

std::unique_ptr<CBackendPainter> CQtDialog::BeginPaint()
{
    const CSize iconSize = m_backend.GetIconSize();
    return std::make_unique<CQtPainter>(m_bInPaint ? m_pWindow.data() : nullptr,
                                        QSize(iconSize.cx, iconSize.cy));
}

bool CQtDialog::Paint()
{
    m_bInPaint = true;
    const bool bPainted = m_events.OnPaint();
    m_bInPaint = false;
    return bPainted; // otherwise Qt has filled the background, which is all a dialog shows
}

// ---- The window menu.

bool CQtDialog::HasSystemMenu() const
{
    return m_pSystemMenu != nullptr;
}

void CQtDialog::AppendSystemMenuSeparator()
{
    if (m_pSystemMenu != nullptr)
        m_pSystemMenu->addSeparator();
}

void CQtDialog::AppendSystemMenuItem(unsigned nCommand, const std::string& strText)
{
    if (m_pSystemMenu != nullptr)
        m_pSystemMenu->addAction(FromCp1252(strText))->setData(nCommand);
}

void CQtDialog::ShowSystemMenu(const QPoint& globalPos)
{
    if (m_pSystemMenu == nullptr || !m_bEnabled)
        return;
    // Chosen first, reported after the menu has closed, as the platform's menu does.
    const QAction* pChosen = m_pSystemMenu->exec(globalPos);
    if (pChosen != nullptr && pChosen->data().isValid())
        m_events.OnSysCommand(pChosen->data().toUInt(), 0);
}

void CQtDialog::DefaultSysCommand(unsigned nCommand, std::intptr_t /*lParam*/)
{
    if (!m_pWindow)
        return;
    switch (nCommand & 0xFFF0) {
    case SC_MOVE:
        if (QWindow* pHandle = m_pWindow->windowHandle())
            pHandle->startSystemMove();
        break;
    case SC_SIZE:
        if ((m_template.m_dwStyle & WS_THICKFRAME) && m_pWindow->windowHandle())
            m_pWindow->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    case SC_MINIMIZE:
        m_pWindow->showMinimized();
        break;
    case SC_MAXIMIZE:
        if (m_template.m_dwStyle & WS_MAXIMIZEBOX)
            m_pWindow->showMaximized();
        break;
    case SC_RESTORE:
        m_pWindow->showNormal();
        break;
    default:
        break;
    }
}

void CQtDialog::OnClose()
{
    if (m_backend.IsInHandlerFlush()) {
        // A handler is running: the close request waits for it, as on the platform, where
        // the handler holds up the message loop. (Timers do not run during the flush.)
        QTimer::singleShot(0, m_pWindow, [this] { OnClose(); });
        return;
    }
    if (m_bEnabled)
        m_events.OnSysCommand(SC_CLOSE, 0);
}

void CQtDialog::OnMinimized()
{
    m_events.OnSysCommand(SC_MINIMIZE, 0);
}

// ---- Input.

bool CQtDialog::FilterEvent(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type eType = pEvent->type();
    if (eType == QEvent::ShortcutOverride) {
        // Mnemonics are the dialog manager's: no Qt shortcut may take a key before the kit.
        pEvent->accept();
        return true;
    }
    if (!m_bEnabled && IsInputEvent(eType))
        return true; // a disabled window takes no input
    if (eType == QEvent::KeyPress)
        return FilterKey(pWatched, static_cast<QKeyEvent*>(pEvent));
    if (eType == QEvent::PaletteChange || eType == QEvent::ApplicationPaletteChange) {
        const CControl* pControl = ControlOf(static_cast<QWidget*>(pWatched));
        if (pControl != nullptr && IsEdit(*pControl->m_pTemplate) &&
            (pControl->m_pTemplate->m_dwStyle & ES_READONLY))
            MatchReadOnlyBackground(pControl->m_pWidget);
    }
    if (eType == QEvent::FocusIn || eType == QEvent::FocusOut) {
        const CControl* pControl = ControlOf(static_cast<QWidget*>(pWatched));
        if (pControl != nullptr && pControl->m_pList != nullptr &&
            !(pControl->m_pTemplate->m_dwStyle & LVS_SHOWSELALWAYS))
            ShowListSelection(*pControl, eType == QEvent::FocusIn);
    }
    return false;
}

bool CQtDialog::FilterKey(QObject* pWatched, QKeyEvent* pEvent)
{
    if (!m_pWindow)
        return false;
    // A key a widget ignores travels on to its parents; the kit hears it once, at the
    // widget with the focus.
    QWidget* pTarget = m_pWindow->focusWidget();
    if (pTarget == nullptr)
        pTarget = m_pWindow;
    if (pWatched != pTarget)
        return false;

    const std::optional<CKeyPress> key = KeyPressOf(*pEvent);
    if (key && (key->m_bAlt || key->m_eKey == EKey::Tab || key->m_eKey == EKey::Left ||
                key->m_eKey == EKey::Right || key->m_eKey == EKey::Up || key->m_eKey == EKey::Down))
        ShowFocusMarks();
    if (key && m_events.OnKeyDown(*key))
        return true;
    if (key && key->m_eKey == EKey::Space && key->m_bAlt && !key->m_bCtrl) {
        if (m_pSystemMenu != nullptr)
            ShowSystemMenu(m_pWindow->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    const CControl* pControl = ControlOf(pTarget);
    if (key && pControl != nullptr && pControl->m_pList != nullptr) {
        // The list's context menu by the keyboard; other keys go to the program first.
        const int nList = pControl->m_pTemplate->m_nID;
        if ((key->m_eKey == EKey::F10 && key->m_bShift && !key->m_bCtrl && !key->m_bAlt) ||
            (key->m_eKey == EKey::Apps && !key->m_bCtrl && !key->m_bAlt)) {
            m_events.OnContextMenu(nList, CPoint{-1, -1}, true);
            return true;
        }
        if (m_events.OnListKeyDown(nList, *key))
            return true;
    }
    // What a box refuses to have typed into it (digits only, nothing when read-only).
    if (pControl != nullptr && IsEdit(*pControl->m_pTemplate) &&
        !(pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const char ch : ToCp1252(pEvent->text())) {
            const unsigned char by = static_cast<unsigned char>(ch);
            if (by >= 0x20 && by != 0x7F && !AcceptsTypedChar(pControl->m_pTemplate->m_dwStyle, ch))
                return true;
        }
    }
    return false;
}

void CQtDialog::ShowListSelection(const CControl& control, bool bShow)
{
    CReportView* pList = control.m_pList;
    if (bShow) {
        pList->setPalette(QPalette());
        return;
    }
    // Without the focus the selected rows look like the others.
    QPalette palette = pList->palette();
    for (const QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(eGroup, QPalette::Highlight, palette.brush(eGroup, QPalette::Base));
        palette.setBrush(eGroup, QPalette::HighlightedText, palette.brush(eGroup, QPalette::Text));
    }
    pList->setPalette(palette);
}

// ---- Controls.

void CQtDialog::SetControlText(int nID, const std::string& strText)
{
    CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return;
    const bool bSingleLine = IsEdit(*pControl->m_pTemplate) &&
                             !(pControl->m_pTemplate->m_dwStyle & ES_MULTILINE);
    pControl->m_strText = bSingleLine ? FirstLine(strText) : strText;
    ShowText(*pControl);
}

std::string CQtDialog::GetControlText(int nID) const
{
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return {};
    if (const QLineEdit* pEdit = EditOf(pControl->m_pWidget))
        return ToCp1252(pEdit->text());
    return pControl->m_strText;
}

void CQtDialog::GetControlSecret(int nID, CSecret& secret) const
{
    secret.Clear();
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return;
    if (const QLineEdit* pEdit = EditOf(pControl->m_pWidget))
        AppendCp1252(pEdit->text(), secret); // a shared copy of the box's text: nothing to wipe
    else
        secret.Assign(pControl->m_strText);
}

std::string CQtDialog::GetControlTextUtf8(int nID) const
{
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return {};
    if (const QLineEdit* pEdit = EditOf(pControl->m_pWidget))
        return pEdit->text().toStdString(); // UTF-8
    return Utf8FromCp1252(pControl->m_strText);
}

void CQtDialog::SetCheck(int nID, int nCheck)
{
    const CControl* pControl = FindControl(nID);
    if (pControl != nullptr && IsCheckable(*pControl->m_pTemplate))
        ButtonOf(pControl->m_pWidget)->setChecked(nCheck != 0);
}

int CQtDialog::GetCheck(int nID) const
{
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr || !IsCheckable(*pControl->m_pTemplate))
        return 0;
    return ButtonOf(pControl->m_pWidget)->isChecked() ? 1 : 0;
}

void CQtDialog::EnableControl(int nID, bool bEnable)
{
    if (const CControl* pControl = FindControl(nID))
        pControl->m_pWidget->setEnabled(bEnable);
}

bool CQtDialog::IsControlEnabled(int nID) const
{
    const CControl* pControl = FindControl(nID);
    return pControl != nullptr && pControl->m_pWidget->isEnabled();
}

void CQtDialog::SetFocus(int nID)
{
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return;
    pControl->m_pWidget->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* pEdit = EditOf(pControl->m_pWidget))
        pEdit->selectAll();
}

int CQtDialog::GetFocus() const
{
    if (!m_pWindow)
        return 0;
    // The window's focus widget is kept while the window is inactive, as the platform keeps
    // a dialog's focus control.
    for (const QWidget* pWidget = m_pWindow->focusWidget(); pWidget != nullptr && pWidget != m_pWindow;
         pWidget = pWidget->parentWidget()) {
        if (const CControl* pControl = ControlOf(pWidget))
            return pControl->m_pTemplate->m_nID == IDC_STATIC ? 0 : pControl->m_pTemplate->m_nID;
    }
    return 0;
}
