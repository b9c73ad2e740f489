// The desktop's services on Linux: the clipboard, the program for a URL's scheme, the file
// dialog.
#include "kit/ui/qt/QtBackend.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/DesktopOpener.h"
#include "kit/ui/qt/QtDialog.h"

namespace {

// How long xdg-mime may take to name the program for a scheme (it reads a few files).
constexpr int QUERY_TIMEOUT_MS = 10000;

// The desktop file xdg-open would run for URLs of strScheme, or empty when there is none.
// xdg-mime asks the desktop's own tool where it has one, else reads the XDG mimeapps.list
// files and the applications' MimeType lists, exactly as xdg-open does.
QString SchemeHandler(const QString& strScheme)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + strScheme});
    if (!query.waitForStarted(QUERY_TIMEOUT_MS) || !query.waitForFinished(QUERY_TIMEOUT_MS) ||
        query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// The kit's filter ("Text (*.txt)|*.txt|All|*|") as Qt's ("Text (*.txt);;All (*)").
QString QtFilter(const std::string& strFilter)
{
    QStringList parts = FromCp1252(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString strPatterns = parts[i + 1];
        strPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString strName = parts[i];
        // Qt reads the patterns from the parentheses of the name.
        const qsizetype nOpen = strName.lastIndexOf(QLatin1Char('('));
        if (nOpen >= 0)
            strName = strName.left(nOpen).trimmed();
        filters << strName + QStringLiteral(" (") + strPatterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

bool CQtBackend::SetClipboardText(const std::string& strUtf8)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pClipboard == nullptr)
        return false;
    pClipboard->setText(QString::fromUtf8(strUtf8.data(), static_cast<qsizetype>(strUtf8.size())));
    return true;
}

EOpenUrlResult CQtBackend::OpenUrl(const std::string& strUrl)
{
    const QString strLink = QString::fromLatin1(strUrl.data(), static_cast<qsizetype>(strUrl.size()));
    const qsizetype nColon = strLink.indexOf(QLatin1Char(':'));
    if (nColon <= 0)
        return EOpenUrlResult::NoHandler;
    // Qt's own opener reports success whether or not anything handles the scheme: ask first.
    if (SchemeHandler(strLink.left(nColon).toLower()).isEmpty())
        return EOpenUrlResult::NoHandler;
    // The handler named may still fail to start: xdg-open says so by its exit status.
    return RunDesktopOpener(strLink) ? EOpenUrlResult::Opened : EOpenUrlResult::Failed;
}

bool CQtBackend::ChooseFile(CBackendDialog* pOwner, bool bSave, const std::string& strTitle,
                            const std::string& strFilter, std::string& strPath)
{
    auto* pOwnerDialog = dynamic_cast<CQtDialog*>(pOwner);
    QWidget* pParent = pOwnerDialog != nullptr ? pOwnerDialog->GetWindow() : nullptr;
    const QString strStart = QString::fromUtf8(strPath.data(), static_cast<qsizetype>(strPath.size()));
    const QString strChosen =
        bSave ? QFileDialog::getSaveFileName(pParent, FromCp1252(strTitle), strStart, QtFilter(strFilter))
              : QFileDialog::getOpenFileName(pParent, FromCp1252(strTitle), strStart, QtFilter(strFilter));
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen.toUtf8().toStdString();
    return true;
}
