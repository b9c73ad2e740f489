// The whole program on real widgets against a scripted server: group names show as their
// servers mean them (UTF-8 as UTF-8, Latin-1 as before), and so do their descriptions, while
// the estimated way sends each name back as its own bytes, and the Count column widens so
// that 5,000,000,000 shows whole.
#include "QtTestSupport.h"

#include <QHeaderView>
#include <QTest>
#include <QTableView>

#include "FakeServer.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "kestrum/KestrumApp.h"

namespace {

const std::string UTF8_NAME = "de.rec.m\xC3\xBCsik";
const std::string LATIN1_NAME = "de.rec.m\xFC" "fe";
const std::string JAPANESE_NAME = "alt.\xE6\x97\xA5\xE6\x9C\xAC";

class CQtResultListTest : public ::testing::Test {
protected:
    CQtDialog* MainDialog() const
    {
        const auto& dialogs = m_backend.GetDialogs();
        if (dialogs.empty() || dialogs.back()->GetTemplateID() != IDD_KESTRUM_DIALOG ||
            !IsReadyForInput(*dialogs.back()->GetWindow()))
            return nullptr;
        return dialogs.back();
    }

    CTempDir m_configDir;
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_configDir.Path()};
    CFakeServer m_server;
    CQtBackend m_backend;
};

TEST_F(CQtResultListTest, NamesShowAsTheirServersMeanThemAndCountsShowWhole)
{
    m_server.Send("200 fake NNTP ready\r\n")
        .AnswerCapabilities()
        .WaitForLine("MODE READER")
        .Send("200 reader\r\n")
        .WaitForLine("list active *e*")
        .Send("215 descriptions\r\n" + UTF8_NAME + "\tMusik\r\n" + LATIN1_NAME + "\tLatin-1\r\n" +
              JAPANESE_NAME + "\tJapan\r\n.\r\n")
        .WaitForLine("group " + UTF8_NAME)
        .Send("211 5000000000 1 5000000000 " + UTF8_NAME + "\r\n")
        .WaitForLine("group " + LATIN1_NAME)
        .Send("211 20 1 20 " + LATIN1_NAME + "\r\n")
        .WaitForLine("group " + JAPANESE_NAME)
        .Send("211 7 1 7 " + JAPANESE_NAME + "\r\n")
        .AnswerNewsgroups("*e*", UTF8_NAME + "\tMusik f\xC3\xBCr alle\r\n" + LATIN1_NAME + "\tM\xFC" "fe\r\n");
    m_server.Start();
    WriteWholeFile(m_configDir.File("qt_backend_tests.INI"),
                   "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(m_server.Port()) +
                       "\nTimeout=5000\nFast=0\n");
    CKestrumApp app;

    std::vector<std::string> shown;
    int nGroupWidth = 0, nCountWidth = 0, nCountWidthAtStart = 0, nCountNeeds = 0;
    RunWhen(m_backend, [this] { return MainDialog() != nullptr; }, [&] {
        CQtDialog& main = *MainDialog();
        auto& list = static_cast<QTableView&>(*main.GetControl(IDC_LIST));
        nCountWidthAtStart = list.horizontalHeader()->sectionSize(1);
        TypeText(main, QStringLiteral("e"));
        QTest::mouseClick(main.GetControl(IDC_FIND), Qt::LeftButton); // returns after the search
        shown = ShownRows(list);
        nGroupWidth = list.horizontalHeader()->sectionSize(0);
        nCountWidth = list.horizontalHeader()->sectionSize(1);
        // The view cuts a text short ("500000...") when its cell is narrower than this.
        nCountNeeds = list.sizeHintForIndex(list.model()->index(0, 1)).width();
        QTest::mouseClick(main.GetControl(IDCANCEL), Qt::LeftButton);
    });
    AfxWinMain(m_backend);
    CancelPendingRuns();

    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), ""); // each GROUP carried the name's own bytes
    // Descriptions too: UTF-8 as UTF-8, Latin-1 as before; the group without one shows none.
    EXPECT_EQ(shown, (std::vector<std::string>{"de.rec.müsik 5000000000 Musik für alle", "de.rec.müfe 20 Müfe",
                                              "alt.日本 7 "}));
    EXPECT_EQ(nCountWidthAtStart, 60);
    EXPECT_EQ(nGroupWidth, 360);
    EXPECT_GT(nCountWidth, 60);
    EXPECT_GE(nCountWidth, nCountNeeds);
}

} // namespace
