// Pictures of the program's dialogs on real Win32 windows, for the documentation; run by hand
// through scripts/screenshots-windows.sh (Wine's virtual desktop draws the title bars), which
// sets KESTRUM_SCREENSHOT_DIR. Disabled in the normal test run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "FakeServer.h"
#include "ScreenCapture.h"
#include "Win32User.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/Resource.h"
#include "kit/sys/AppNames.h"

namespace {

// Plays one session from login to exit against a scripted server and saves a picture at five
// points. Each step builds on the window the step before left in front, so their order matters.
TEST(CScreenshotTest, DISABLED_TheThreeDialogs)
{
    const char* pszDir = std::getenv("KESTRUM_SCREENSHOT_DIR");
    // Must end the test here: a std::string cannot be made from a null pointer.
    ASSERT_NE(pszDir, nullptr) << "set KESTRUM_SCREENSHOT_DIR";
    const std::string strDir = pszDir;

    // The script has to agree with what is typed further down: the password "geheim" is what
    // AUTHINFO PASS waits for, and the search text "comp" arrives as "*comp*".
    CFakeServer server;
    server.Send("200 news.example.org InterNetNews NNRP server INN 2.7.0 ready (posting ok)\r\n")
        .AnswerCapabilities()
        .WaitForLine("MODE READER")
        .Send("200 news.example.org InterNetNews NNRP server INN 2.7.0 ready (posting ok)\r\n")
        .WaitForLine("AUTHINFO USER alice")
        .Send("381 Enter password\r\n")
        .WaitForLine("AUTHINFO PASS geheim")
        .Send("281 Authentication accepted\r\n")
        .AnswerCapabilities()
        .WaitForLine("list counts *comp*")
        .Send("215 Newsgroups in form \"group high low count status\"\r\n"
              "comp.lang.c 1212 1 1212 y\r\ncomp.lang.c++ 845 1 845 y\r\ncomp.os.linux.misc 3401 1 3401 y\r\n"
              "comp.lang.python 2904 1 2904 y\r\ncomp.sys.amiga.misc 77 1 77 y\r\n"
              "comp.std.c 310 1 310 y\r\ncomp.unix.shell 1520 1 1520 y\r\n.\r\n")
        .AnswerNewsgroups("*comp*", "comp.lang.c\tDiscussion about C.\r\n"
                                    "comp.lang.c++\tThe object-oriented C++ language.\r\n"
                                    "comp.os.linux.misc\tLinux-specific topics not covered by other groups.\r\n"
                                    "comp.lang.python\tThe Python computer language.\r\n"
                                    "comp.sys.amiga.misc\tDiscussion about Amiga computers.\r\n"
                                    "comp.std.c\tDiscussion about C language standards.\r\n"
                                    "comp.unix.shell\tUsing and programming the Unix shell.\r\n");
    server.Start();

    CTestWin32Backend backend("C:\\kestrum\\KestrumScreenshots.exe");
    const std::string strProfile = GetProfilePath("KestrumScreenshots");
    {
        // The inner scope closes the file, so the whole profile is on disk before the program
        // starts.
        std::ofstream profile(strProfile, std::ios::binary);
        // The profile names a user but holds no password, which is why the password dialog is the
        // first window. The port is the scripted server's own.
        profile << "[Setup]\r\nServer=127.0.0.1\r\nPort=" << server.Port()
                << "\r\nTimeout=5000\r\nFast=1\r\nUser=alice\r\nPlainLogin=1\r\n";
    }
    CKestrumApp app;
    // Declared after the backend and the application, so it is destroyed before them.
    CWin32User user(backend);
    ASSERT_TRUE(user.Start([&] { return AfxWinMain(backend); }));
    const auto capture = [&](const char* pszName) {
        // The program draws what a handler changed once it is back in its message loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // The front window is looked up and pictured in one call on the program's thread, so the
        // program cannot change windows in between.
        user.OnProgramThread([&] { SaveWindowPicture(user.FrontWindow(), strDir + "\\" + pszName); });
    };

    ASSERT_TRUE(user.Type(IDC_PASSWORD, "geheim"));
    capture("password-dialog.bmp");
    ASSERT_TRUE(user.Press(EKey::Enter));
    ASSERT_TRUE(user.Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(user.Click(IDC_FIND));
    ASSERT_TRUE(user.Click(IDC_GROUPS));
    capture("main-window.bmp");
    // Bigger, with a filter: the list and the filter box take the room.
    ASSERT_TRUE(user.Resize(CSize{860, 560}));
    // A window of 860 by 560 may reach past the screen's edge, and the picture is copied from the
    // screen.
    user.OnProgramThread([&] { MoveWindowToTopLeft(user.FrontWindow()); });
    // Three of the seven scripted group names contain "lang": comp.lang.c, comp.lang.c++ and
    // comp.lang.python.
    ASSERT_TRUE(user.Type(IDC_FILTER, "lang"));
    capture("main-window-large.bmp");
    // Undoes the filter before the remaining dialogs are opened.
    ASSERT_TRUE(user.Clear(IDC_FILTER));
    ASSERT_TRUE(user.Click(IDC_SETUP));
    capture("setup-dialog.bmp");
    ASSERT_TRUE(user.Press(EKey::Escape));
    ASSERT_TRUE(user.Click(IDC_ABOUT));
    capture("about-box.bmp");
    // This Escape closes the about box; the next one closes the main window and so ends the
    // program, which IsFinished then confirms.
    ASSERT_TRUE(user.Press(EKey::Escape));
    ASSERT_TRUE(user.Press(EKey::Escape));
    EXPECT_TRUE(user.IsFinished());
    std::remove(strProfile.c_str());
}

} // namespace
