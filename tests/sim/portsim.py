"""What the families after T8 share in the simulated receivers (rxsim.py):
the messages of the port scheme that every one of them answers alike, and
the status destinations they report.

  port   service         request (bytes)                  answer
  6517   network         LAN settings (46)                echo; then every
                                                          socket moves to the
                                                          new address
  8208   password        password change (38: TEA under   echo
                         the transfer key, signed with
                         the new password)
  39321  reset           reset command code (26)          echo; then
                                                          --reset-silence-ms
  39317  factory_reset   factory reset command code (26)  echo; tables and
                         (the families that have it)      password back to
                                                          their start values

A family module derives its receiver from PortReceiver and lists the ports
it answers (PortReceiver.NETWORK, PASSWORD, RESET, FACTORY_RESET) among its
PORTS.
"""

import simcore

from simcore import Port, Service
from simwire import command_codes, ip_text, u16


class PortReceiver(simcore.Receiver):
    NETWORK = Port("network", 6517, service=Service("network", "on_network", (46,)))
    PASSWORD = Port("password", 8208, service=Service("password", "on_password", (38,), signed=False))
    RESET = Port("reset", 39321, service=Service("reset", "on_reset", (26,)))
    FACTORY_RESET = Port("factory_reset", 39317, service=Service("factory_reset", "on_factory_reset", (26,)))

    def __init__(self, cfg, family, code, families):
        super().__init__(cfg, family, code, families)
        self.reset_code, self.factory_reset_code = command_codes()

    def status_destinations(self):
        """The state file's part of the status destinations."""
        return {"unicast_status_ip": self.unicast_status_ip, "unicast_status_port": self.unicast_status_port,
                "status_port": self.status_port}

    def on_network(self, sock, peer, data):
        """LAN settings, 46 bytes: 0 4 address, 4 4 mask, 8 4 gateway,
        12 4 unicast status address, 16 2 unicast status port, 18 2 status
        port, 20 2 IGMP (4 on), 24 2 random, 26 20 signature."""
        self.netmask = ip_text(data, 4)
        self.gateway = ip_text(data, 8)
        self.unicast_status_ip = ip_text(data, 12)
        self.unicast_status_port = u16(data, 16)
        self.status_port = u16(data, 18)
        self.net_flags = (self.net_flags & ~4) | (4 if u16(data, 20) & 4 else 0)
        close_replaced = self.move_network(ip_text(data, 0))
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def on_password(self, sock, peer, data):
        """Password change, 38 bytes: 0 8 TEA(transfer key): MAC address,
        two zero bytes; 8 8 TEA(transfer key): new password, zero padded;
        16 2 random; 18 20 signature over bytes 0-17 before enciphering,
        keyed with the MAC address and the new password."""
        return self.change_password(sock, peer, data, 0)

    def on_reset(self, sock, peer, data):
        """Reset, 26 bytes: 0 4 the reset command code, 4 2 random, 6 20
        signature; another code gets no answer."""
        if bytes(data[0:4]) != self.reset_code:
            return "bad-request"

        def rebooted():
            self.restarted()
            self.write_state()
        return self.reply("reset", sock, peer, self.echo(data), after=rebooted)

    def on_factory_reset(self, sock, peer, data):
        """Factory reset, 26 bytes: 0 4 the factory reset command code, 4 2
        random, 6 20 signature; another code gets no answer."""
        if bytes(data[0:4]) != self.factory_reset_code:
            return "bad-request"
        self.restore_factory()
        return self.reply("factory_reset", sock, peer, self.echo(data))
