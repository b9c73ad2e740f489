#pragma once
#include <string>
#include <vector>

#include "TestSocket.h"

// A reader connection of a test's own to a real news server on loopback, kept as simple as
// the protocol allows, for reading the server's own word. Every failure throws
// std::runtime_error saying what went wrong.
class CNntpTestClient {
public:
    // Connects to 127.0.0.1:nPort; strServer names the server in the error. A server that
    // stops answering fails the test instead of hanging it.
    CNntpTestClient(int nPort, const std::string& strServer);
    ~CNntpTestClient();
    CNntpTestClient(const CNntpTestClient&) = delete;
    CNntpTestClient& operator=(const CNntpTestClient&) = delete;

    // The next line the server sends, without its CR LF: first the greeting.
    std::string ReadLine();
    // Sends one command line, returns the status line.
    std::string Command(const std::string& strCommand);
    // The lines of a listing up to its "." line, dot-stuffing undone.
    std::vector<std::string> ReadListing();

    // Throws unless strLine starts with strPrefix (a status code, its first digits, or a code
    // and its blank).
    static void ExpectStatus(const std::string& strLine, const std::string& strPrefix);

private:
    TestSocket m_socket = NO_SOCKET;
    std::string m_strBuffer;
};
