// Commands that open, use and end a login, and the receiver list.
#ifndef RXMT_COMMANDS_LOGINCOMMANDS_H
#define RXMT_COMMANDS_LOGINCOMMANDS_H

// Ends the current login, then asks the receiver at `address` (waiting `wait`
// ms for its answer), opens its sockets and logs in with `password` (null:
// none). An interactive login prompts up to three times after a refused or
// missing password. 0 when logged in, -1 otherwise.
int login_command(const char* address, int wait, bool interactive, const char* password);
// Ends the current login, if any. Always 0.
int logout_command();
// Resets the receiver; the login stays. 0 when the reset was tried, -1 when
// a check failed.
int reboot_command();
// Changes the receiver's password to `newPassword`, or to the answer of two
// prompts when it is null. 0 when changed, -1 otherwise.
int setpassword_command(const char* newPassword);
// Lists the receivers on the local subnet that answer a discovery request.
// Always 0.
int list_command();

#endif
