// The command layer's login state, one per process: the current receiver
// (`hdev`), whether it accepted a password (`loggedIn`), its address text as
// read right after the login (`deviceIPStr`) and the password of that login.
//
// The session owns the receiver: it disconnects and deletes it when a login
// ends. The password is kept in memory only, for logging in again after a
// firmware download; it is never printed and is wiped when the login ends.
#ifndef RXMT_COMMANDS_SESSION_H
#define RXMT_COMMANDS_SESSION_H

#include <cstddef>
#include <memory>

class Receiver;

class Session {
public:
    // Room of the address text: at most 19 characters and the terminator.
    static constexpr size_t IP_TEXT_SIZE = 20;
    // Room of the password: its first 8 characters and the terminator.
    static constexpr size_t PASSWORD_SIZE = 9;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The current receiver, or null.
    Receiver* hdev() const { return m_hdev.get(); }
    bool loggedIn() const { return m_loggedIn; }
    // Always terminated; "" before the first successful login.
    const char* deviceIPStr() const { return m_deviceIPStr; }
    // The first 8 characters of the password the current receiver accepted;
    // "" while not logged in. Never print it.
    const char* password() const { return m_password; }

    // Ends the current login: disconnects and deletes the receiver, clears
    // the login flag and wipes the password. The address text stays (logout,
    // change of the receiver's own address).
    void endLogin();
    // The start of every login: endLogin() and the address text is emptied.
    void beginLogin();
    // The receiver a login query made becomes current, not logged in
    // (null: no current receiver).
    void setReceiver(std::unique_ptr<Receiver> receiver);
    // The current receiver accepted `password`: sets the login flag,
    // remembers the first 8 characters of `password` and copies at most 19
    // characters of the receiver's current RECEIVER_IP text.
    void loginAccepted(const char* password);
    // The receiver's password was changed to `password` (first 8 characters
    // kept) while logged in.
    void passwordChanged(const char* password);
    // Program end: closes the current receiver's sockets; the object and the
    // login state stay.
    void disconnect();

private:
    void rememberPassword(const char* password);
    void wipePassword();

    std::unique_ptr<Receiver> m_hdev;
    bool m_loggedIn = false;
    char m_deviceIPStr[IP_TEXT_SIZE] = {};
    char m_password[PASSWORD_SIZE] = {};
};

// The one session of the process.
Session& session();

#endif
