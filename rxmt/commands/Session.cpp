/*
 * Implements the process's one Session. Each path that replaces or drops the receiver goes through
 * endLogin, so the old receiver is disconnected and the password wiped first.
 */
#include "commands/Session.h"

#include <cstring>
#include <string>

#include "commands/CommandText.h"
#include "core/Password.h"
#include "core/Receiver.h"

Session::Session() = default;

Session::~Session()
{
    wipePassword();
}

void Session::endLogin()
{
    if (m_hdev) {
        m_hdev->disconnect();
        m_hdev.reset();
    }
    m_loggedIn = false;
    wipePassword();
}

void Session::beginLogin()
{
    endLogin();
    std::memset(m_deviceIPStr, 0, sizeof m_deviceIPStr);
}

void Session::setReceiver(std::unique_ptr<Receiver> receiver)
{
    endLogin();
    m_hdev = std::move(receiver);
}

void Session::loginAccepted(const char* password)
{
    if (!m_hdev)
        return;
    m_loggedIn = true;
    rememberPassword(password);
    const std::string ip = printable(m_hdev->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString());
    std::memset(m_deviceIPStr, 0, sizeof m_deviceIPStr);
    // Copying one byte short of the zeroed buffer keeps it terminated; a longer address is cut to
    // 19 characters.
    std::strncpy(m_deviceIPStr, ip.c_str(), IP_TEXT_SIZE - 1);
}

void Session::passwordChanged(const char* password)
{
    if (m_loggedIn)
        rememberPassword(password);
}

void Session::disconnect()
{
    if (m_hdev)
        m_hdev->disconnect();
}

void Session::rememberPassword(const char* password)
{
    // Wiping first zeroes the whole buffer, so a shorter new password leaves no characters of the
    // old one.
    wipePassword();
    if (password != nullptr)
        std::strncpy(m_password, password, PASSWORD_SIZE - 1);
}

void Session::wipePassword()
{
    secureWipe(m_password, sizeof m_password);
}

Session& session()
{
    static Session theSession;
    return theSession;
}
