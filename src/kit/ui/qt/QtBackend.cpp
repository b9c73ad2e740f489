#include "kit/ui/qt/QtBackend.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyle>

#include "kit/sys/AppNames.h"
#include "kit/ui/HelpManual.h"
#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/DesktopOpener.h"
#include "kit/ui/qt/QtDialog.h"

std::unique_ptr<CBackendDialog> CQtBackend::CreateDialogWindow(const CDialogTemplate& dialogTemplate,
                                                               const CResourceTable& resources,
                                                               CBackendDialog* pOwner,
                                                               CDialogEvents& events)
{
    return std::make_unique<CQtDialog>(*this, dialogTemplate, resources,
                                       dynamic_cast<CQtDialog*>(pOwner), events);
}

int CQtBackend::MessageBox(CBackendDialog* pOwner, const std::string& strText,
                           const std::string& strCaption, unsigned nType)
{
    QMessageBox::Icon eIcon = QMessageBox::NoIcon;
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: eIcon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: eIcon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: eIcon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: eIcon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
    }
    auto* pOwnerDialog = dynamic_cast<CQtDialog*>(pOwner);
    QMessageBox box(eIcon, FromCp1252(strCaption), FromCp1252(strText), buttons,
                    pOwnerDialog != nullptr ? pOwnerDialog->GetWindow() : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    // The text can be selected and copied, as on Windows (a link to copy, a server's reply).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

bool CQtBackend::ShowHelp(const std::string& /*strHelpPath*/, unsigned /*nContext*/)
{
    // NOTE: help files of this kind need the platform's own viewer; Linux has none, so the
    // kit opens the manual in the browser instead.
    return false;
}

bool CQtBackend::OpenInBrowser(const std::string& strPath, const std::string& strSection)
{
    // Through a page of the user's own that leads on to the section: xdg-open gives a local
    // file to its handler as a path, and the section would be lost on the way.
    const QString strRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    std::string strPage;
    if (!WriteHelpRedirectPage(strRuntime.toLocal8Bit().toStdString(), strPath, strSection, strPage))
        return false;
    return RunDesktopOpener(QString::fromLocal8Bit(strPage.data(), static_cast<qsizetype>(strPage.size())));
}

void CQtBackend::SetWaitCursor(bool bWait)
{
    if (!bWait) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The handler that follows blocks the event loop; let the new cursor reach the screen
    // first, without handling input or timers meanwhile.
    m_bInHandlerFlush = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    m_bInHandlerFlush = false;
}

CSize CQtBackend::GetIconSize() const
{
    const int nSize = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return CSize{nSize, nSize};
}

std::string CQtBackend::GetModulePath() const
{
    return ::GetModulePath();
}

int CQtBackend::Run()
{
    if (m_bQuitPosted) {
        m_bQuitPosted = false;
        return m_nExitCode;
    }
    QEventLoop loop;
    m_pRunLoop = &loop;
    const int nExitCode = loop.exec();
    m_pRunLoop = nullptr;
    m_bQuitPosted = false;
    return nExitCode;
}

void CQtBackend::PumpEvents()
{
    // Paint requests are posted events too: they are handled here with the input.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CQtBackend::PostQuitMessage(int nExitCode)
{
    m_nExitCode = nExitCode;
    m_bQuitPosted = true;
    if (m_pRunLoop != nullptr)
        m_pRunLoop->exit(nExitCode);
}
