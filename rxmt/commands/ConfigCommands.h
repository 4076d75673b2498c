// Commands that connect the current receiver with its XML documents: save
// and load its configuration file, and print its status document. Each
// prints its own result and answers 0 for success or -1 for failure.
#ifndef RXMT_COMMANDS_CONFIGCOMMANDS_H
#define RXMT_COMMANDS_CONFIGCOMMANDS_H

// Saves the receiver's configuration, as last read, to `file` (null: no
// file name given). Tables that were never read are read first; a table
// still unread refuses the save.
int save_command(const char* file);
// Loads `file` (null: no file name given) and applies it with one apply,
// keeping the receiver's own address, netmask and default gateway. A file
// that cannot be read, or an apply that fails, leaves nothing pending; an
// apply that the receiver stopped answering also says that the receiver may
// now be partly configured.
int load_command(const char* file);
// Prints the receiver's status document, as last read, on standard output;
// nothing when the receiver, reconnected, sent no status.
int xmlStatus_command();

#endif
