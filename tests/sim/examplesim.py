"""An example family on the simulator core: no product, chosen only with
--family example.  It shows in a few lines what a family module declares,
and the end-to-end test sim_family_test.cpp checks the core through it.

Its receiver listens on several ports of its own address and picks the
service by the port a datagram came to, and on two of them by the command
word in its first two bytes.  Every request is a signed frame (command word,
payload, random word, signature over everything before the last 20 bytes,
keyed with the MAC address and the password); a bad signature gets no answer.
Answers leave from the socket the request came to.

  port  name        word    request (bytes)        answer
  7100  login       any     signed frame (>= 24)   echo
  7101  settings_a  0x0101  write table a (32)     echo
                    0x0102  read table a (24)      word + table a (8 bytes)
                    0x0103  network (28)           echo; payload 0-3 the new
                                                   address, every socket moves
  7102  settings_b  0x0201  write table b (40)     echo
                    0x0202  read table b (24)      word + table b (16 bytes)
  8209  poll        GGHHII                         status packet (64 bytes: type
                                                   code 32, MAC 34, lock 40-41,
                                                   level 42-43)
                    0x0301  read table b (24)      word + table b
"""

from simcore import Family, Port, Receiver, Service, StatusLayout, table_read, table_write
from simwire import ip_text


class ExampleReceiver(Receiver):
    PORTS = [
        Port("login", 7100, service=Service("login", "echo_request", lengths=range(24, 1500))),
        Port("settings", 7101, name="settings_a", words={
            0x0101: table_write("a_write", "a", (32,)),
            0x0102: table_read("a_read", "a"),
            0x0103: Service("network", "network", (28,)),
        }),
        Port("settings", 7102, name="settings_b", words={
            0x0201: table_write("b_write", "b", (40,)),
            0x0202: table_read("b_read", "b"),
        }),
        Port("poll", "poll_port", poll=True, words={0x0301: table_read("b_read_on_poll", "b")}),
    ]

    def initial_tables(self):
        return {"a": bytes(8), "b": bytes(range(16))}

    def family_state(self):
        return {"table": {name: bytes(t).hex() for name, t in self.tables.items()}}

    def echo_request(self, sock, peer, data):
        return self.reply("login", sock, peer, self.echo(data))

    def network(self, sock, peer, data):
        close_replaced = self.move_network(ip_text(data, 2))
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)


FAMILIES = [Family("example", ExampleReceiver,
                   status=StatusLayout(64, 34, fields={"lock": (40, 2), "level": (42, 2)}))]
