// Commands that change the current receiver's Ethernet settings. Each answers
// 0 when the change was applied and -1 otherwise, and prints its result.
#ifndef RXMT_COMMANDS_LANCOMMANDS_H
#define RXMT_COMMANDS_LANCOMMANDS_H

// Sets the receiver's own address and subnet mask; a success ends the login
// (the user logs in again at the new address).
int setip_command(const char* address, const char* mask);
// Sets the default gateway.
int gateway_command(const char* gateway);
// IGMP and DHCP on or off: a word beginning with "on" or "off" in any case.
int igmp_command(const char* word);
int dhcp_command(const char* word);

#endif
