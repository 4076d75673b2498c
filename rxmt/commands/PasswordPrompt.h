// Password prompts on the terminal: the prompt is written to the terminal,
// the answer is read in canonical mode with echo off (so erase and kill edit
// the line), up to the end of the line, and its first 8 characters are kept.
// The terminal's attributes are restored on every path. Without a terminal
// the answer is one line of standard input, read up to its line end and no
// further.
#ifndef RXMT_COMMANDS_PASSWORDPROMPT_H
#define RXMT_COMMANDS_PASSWORDPROMPT_H

#include <cstddef>

// Room of an answer: its first 8 characters and the terminator.
constexpr size_t PROMPT_ANSWER_SIZE = 9;

// Prompts on the controlling terminal (/dev/tty); when that cannot be
// opened, on standard input (prompt on standard error), a terminal or not.
// True with the answer in `answer` (terminated, possibly empty). False, with
// `answer` empty and without prompting again, when no line can be read (end
// of input, an interrupted or failed read, a line without its end). Standard
// output is flushed first so the prompt follows what was printed before. The
// caller wipes `answer` after use.
bool promptPassword(const char* prompt, char answer[PROMPT_ANSWER_SIZE]);

// The same on given descriptors: the prompt is written to `outFd`, the
// answer read from `inFd` (a terminal, or input read as it comes).
bool promptPasswordOn(int inFd, int outFd, const char* prompt, char answer[PROMPT_ANSWER_SIZE]);

#endif
