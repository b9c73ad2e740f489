/*
 * A small line-based client for tests: the constructor connects or throws, Command sends a line
 * and returns the status line, and ReadListing takes the rows that may follow. All reading goes
 * through ReadLine and its buffer.
 */
#include "NntpTestClient.h"

#include <stdexcept>

CNntpTestClient::CNntpTestClient(int nPort, const std::string& strServer)
{
    m_socket = ConnectToLoopback(nPort, 10);
    if (m_socket == NO_SOCKET)
        throw std::runtime_error("cannot reach " + strServer + " on port " + std::to_string(nPort) + ": " +
                                 LastSocketError());
}

CNntpTestClient::~CNntpTestClient()
{
    CloseSocket(m_socket);
}

std::string CNntpTestClient::ReadLine()
{
    std::size_t nEnd;
    // One receive may bring part of a line or several lines; the surplus stays in m_strBuffer.
    while ((nEnd = m_strBuffer.find("\r\n")) == std::string::npos) {
        char buf[65536];
        const int nRead = ReceiveSome(m_socket, buf, sizeof buf);
        if (nRead <= 0)
            throw std::runtime_error("the server closed the connection or went silent");
        m_strBuffer.append(buf, static_cast<std::size_t>(nRead));
    }
    std::string strLine = m_strBuffer.substr(0, nEnd);
    m_strBuffer.erase(0, nEnd + 2);
    return strLine;
}

std::string CNntpTestClient::Command(const std::string& strCommand)
{
    if (!SendAll(m_socket, strCommand + "\r\n"))
        throw std::runtime_error("send failed: " + strCommand);
    // Reads only the status line; call ReadListing after a multi-line reply, or its rows are taken
    // for the next answer.
    return ReadLine();
}

std::vector<std::string> CNntpTestClient::ReadListing()
{
    std::vector<std::string> vecLines;
    for (std::string strLine = ReadLine(); strLine != "."; strLine = ReadLine())
        vecLines.push_back(strLine.starts_with('.') ? strLine.substr(1) : strLine);
    return vecLines;
}

void CNntpTestClient::ExpectStatus(const std::string& strLine, const std::string& strPrefix)
{
    if (!strLine.starts_with(strPrefix))
        throw std::runtime_error("expected " + strPrefix + ", got: " + strLine);
}
