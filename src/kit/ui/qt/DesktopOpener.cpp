#include "kit/ui/qt/DesktopOpener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// How long xdg-open may take to find and start a program; one that opens a browser in the
// foreground runs until the browser ends, and has found one by then.
constexpr int OPENER_VERDICT_MS = 3000;

} // namespace

bool RunDesktopOpener(const QString& strTarget)
{
    // Owned by the application, so it can outlive this call: destroying a QProcess kills it.
    auto* pProcess = new QProcess(QCoreApplication::instance());
    pProcess->setProgram(QStringLiteral("xdg-open"));
    pProcess->setArguments({strTarget}); // one argument, no shell
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardErrorFile(QProcess::nullDevice());
    pProcess->start();
    if (!pProcess->waitForStarted()) {
        delete pProcess;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < OPENER_VERDICT_MS) {
        if (pProcess->waitForFinished(50)) {
            const bool bOpened = pProcess->exitStatus() == QProcess::NormalExit && pProcess->exitCode() == 0;
            pProcess->deleteLater();
            return bOpened;
        }
        // Input waits: a second F1 or click must not start another opener meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::connect(pProcess, &QProcess::finished, pProcess, &QObject::deleteLater);
    return true;
}
