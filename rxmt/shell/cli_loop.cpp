// Shell engine: the read-edit-run loop with its line editor, history and
// idle limit.
#include "shell/cli.h"

#include "shell/CliTerminal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

volatile sig_atomic_t loopOK = 1;

// SIGALRM: the idle limit passed. Only clears the flag (async-signal-safe);
// the loop prints the message when the interrupted wait returns.
extern "C" void handleALARM(int)
{
    loopOK = 0;
}

namespace {

const int kMaxLine = CLI_LINE_SIZE - 1;  // characters a line holds

enum Key
{
    KEY_CTRL_A = 1,
    KEY_CTRL_B = 2,
    KEY_CTRL_C = 3,
    KEY_CTRL_D = 4,
    KEY_CTRL_E = 5,
    KEY_CTRL_F = 6,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 10,
    KEY_CTRL_K = 11,
    KEY_CTRL_L = 12,
    KEY_CTRL_N = 14,
    KEY_CTRL_P = 16,
    KEY_CTRL_U = 21,
    KEY_CTRL_W = 23,
    KEY_CTRL_Z = 26,
    KEY_ESCAPE = 27,
    KEY_DELETE = 127,
    // Keys that arrive as escape sequences, numbered above every byte.
    KEY_DELETE_AT_CURSOR = 0x100,  // the Delete key: ESC [ 3 ~
};

// The longest escape sequence read whole; what follows a longer one is read
// as typed keys.
const int kMaxEscapeSequence = 32;

void writeText(cli_def* cli, const char* text, size_t len)
{
    cli_write(cli, text, len);
}

void writeText(cli_def* cli, const char* text)
{
    cli_write(cli, text, std::strlen(text));
}

void writeRepeated(cli_def* cli, char c, int count)
{
    if (count > 0) {
        std::string text(static_cast<size_t>(count), c);
        cli_write(cli, text.data(), text.size());
    }
}

void bell(cli_def* cli)
{
    writeText(cli, "\a");
}

// The line being edited: its text, length and cursor, and the screen
// updates that go with each change.
class LineEditor
{
public:
    explicit LineEditor(cli_def* cli) : m_cli(cli) { m_buf[0] = '\0'; }

    int length() const { return m_len; }
    int cursor() const { return m_cursor; }
    std::string text() const { return std::string(m_buf, static_cast<size_t>(m_len)); }

    // Starts a line with the given text, cursor at its end (no screen output).
    void set(const std::string& text)
    {
        size_t n = text.size() < static_cast<size_t>(kMaxLine) ? text.size() : static_cast<size_t>(kMaxLine);
        std::memcpy(m_buf, text.data(), n);
        m_len = m_cursor = static_cast<int>(n);
        m_buf[m_len] = '\0';
    }

    // "\r\n", the prompt and the line, cursor back in place.
    void redraw()
    {
        writeText(m_cli, "\r\n");
        show_prompt(m_cli);
        writeText(m_cli, m_buf, static_cast<size_t>(m_len));
        writeRepeated(m_cli, '\b', m_len - m_cursor);
    }

    // Inserts at the cursor; false (nothing kept) when the line is full.
    bool insert(char c)
    {
        if (m_cursor == m_len) {
            if (m_len >= kMaxLine)
                return false;
            m_buf[m_len++] = c;
            m_buf[m_len] = '\0';
            ++m_cursor;
            writeText(m_cli, &c, 1);
            return true;
        }
        // In the middle of a nearly full line the last character gives way.
        bool dropped = false;
        if (m_len >= kMaxLine - 1) {
            --m_len;
            dropped = true;
        }
        std::memmove(m_buf + m_cursor + 1, m_buf + m_cursor, static_cast<size_t>(m_len - m_cursor));
        m_buf[m_cursor] = c;
        ++m_len;
        m_buf[m_len] = '\0';
        writeText(m_cli, m_buf + m_cursor, static_cast<size_t>(m_len - m_cursor));
        int back = m_len - m_cursor - 1;
        if (dropped) {
            // Blank out the dropped character still shown on the screen.
            writeText(m_cli, " ");
            ++back;
        }
        writeRepeated(m_cli, '\b', back);
        ++m_cursor;
        return true;
    }

    // Deletes the character before the cursor; false when there is none.
    bool deleteBefore()
    {
        if (m_len == 0 || m_cursor == 0)
            return false;
        if (m_cursor == m_len) {
            writeText(m_cli, "\b \b");
            --m_len;
            --m_cursor;
            m_buf[m_len] = '\0';
            return true;
        }
        writeText(m_cli, "\b");
        --m_cursor;
        removeUnderCursor();
        return true;
    }

    // Deletes the character under the cursor; false when the cursor is at
    // the end of the line.
    bool deleteAtCursor()
    {
        if (m_cursor == m_len)
            return false;
        removeUnderCursor();
        return true;
    }

    // Ctrl-W: the blanks before the cursor, then the word before them.
    void deleteWord()
    {
        while (m_cursor > 0 && m_buf[m_cursor - 1] == ' ')
            deleteBefore();
        while (m_cursor > 0 && m_buf[m_cursor - 1] != ' ')
            deleteBefore();
    }

    void clear() { cli_clear_line(m_cli, m_buf, m_len, m_cursor); }

    // Ctrl-K: cut the line at the cursor.
    void killToEnd()
    {
        if (m_cursor < m_len) {
            writeRepeated(m_cli, ' ', m_len - m_cursor);
            writeRepeated(m_cli, '\b', m_len - m_cursor);
            m_len = m_cursor;
            m_buf[m_len] = '\0';
        }
    }

    void home()
    {
        if (m_cursor > 0) {
            writeText(m_cli, "\r");
            show_prompt(m_cli);
            m_cursor = 0;
        }
    }

    void end()
    {
        if (m_cursor < m_len) {
            writeText(m_cli, m_buf + m_cursor, static_cast<size_t>(m_len - m_cursor));
            m_cursor = m_len;
        }
    }

    void left()
    {
        if (m_cursor > 0) {
            writeText(m_cli, "\b");
            --m_cursor;
        }
    }

    void right()
    {
        if (m_cursor < m_len) {
            writeText(m_cli, m_buf + m_cursor, 1);
            ++m_cursor;
        }
    }

    // Shows another text in place of the line (history recall).
    void replace(const std::string& text)
    {
        clear();
        set(text);
        writeText(m_cli, m_buf, static_cast<size_t>(m_len));
    }

private:
    // Takes out the character under the cursor (which is before the end):
    // the rest of the line moves one place left on the screen, a blank
    // covers its old last place, and the cursor goes back in place.
    void removeUnderCursor()
    {
        std::memmove(m_buf + m_cursor, m_buf + m_cursor + 1, static_cast<size_t>(m_len - m_cursor - 1));
        --m_len;
        m_buf[m_len] = '\0';
        const int rest = m_len - m_cursor;
        writeText(m_cli, m_buf + m_cursor, static_cast<size_t>(rest));
        writeText(m_cli, " ");
        writeRepeated(m_cli, '\b', rest + 1);
    }

    cli_def* m_cli;
    char m_buf[CLI_LINE_SIZE];
    int m_len = 0;
    int m_cursor = 0;
};

// Ctrl-P: one entry back; before the oldest (or on a fresh line) the newest.
void historyPrevious(cli_def* cli, LineEditor& editor, int& position)
{
    int p = position - 1;
    if (p < 0) {
        for (p = CLI_HISTORY_SIZE - 1; p >= 0 && cli->history[static_cast<size_t>(p)].empty(); --p) {
        }
        if (p < 0)
            return;
    }
    if (cli->history[static_cast<size_t>(p)].empty())
        return;
    position = p;
    editor.replace(cli->history[static_cast<size_t>(p)]);
}

// Ctrl-N: one entry on; after the newest the oldest.
void historyNext(cli_def* cli, LineEditor& editor, int& position)
{
    int p = position + 1;
    if (p >= CLI_HISTORY_SIZE || cli->history[static_cast<size_t>(p)].empty()) {
        for (p = 0; p < CLI_HISTORY_SIZE && cli->history[static_cast<size_t>(p)].empty(); ++p) {
        }
        if (p >= CLI_HISTORY_SIZE)
            return;
    }
    position = p;
    editor.replace(cli->history[static_cast<size_t>(p)]);
}

void idleExit(cli_def* cli)
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "\nNo activity for %d seconds.  Exiting.\n", CLI_IDLE_SECONDS);
    if (n > 0)
        cli->terminal->writeError(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
    loopOK = 0;
}

enum LineResult
{
    LINE_DONE,      // Enter
    LINE_HELP,      // an immediate "?" finished it
    LINE_END_LOOP,  // end of input or the idle limit
};

// Reads a key with the idle limit; a negative result ends the loop.
int nextKey(cli_def* cli)
{
    int c = cli->terminal->readKey(cli->idle_seconds);
    if (c == CliTerminal::KEY_IDLE)
        idleExit(cli);
    return c;
}

// The cursor key whose sequence ends in `final`, or 0 (dropped).
int arrowKey(int final)
{
    switch (final) {
    case 'A': return KEY_CTRL_P;
    case 'B': return KEY_CTRL_N;
    case 'C': return KEY_CTRL_F;
    case 'D': return KEY_CTRL_B;
    default: return 0;
    }
}

// The rest of an escape sequence, read whole once ESC came: the key it
// stands for, 0 when it is dropped, or a negative result of nextKey. Known:
// the cursor keys (ESC [ A to D, and in application mode ESC O A to D) and
// Delete (ESC [ 3 ~). Any other CSI sequence (ESC [, parameter and
// intermediate characters, a final character from '@' to '~') or SS3
// sequence (ESC O and one character) is dropped whole, as are ESC and any
// other character after it.
int escapeSequence(cli_def* cli)
{
    int c = nextKey(cli);
    if (c < 0)
        return c;
    if (c == 'O') {
        c = nextKey(cli);
        return c < 0 ? c : arrowKey(c);
    }
    if (c != '[')
        return 0;
    std::string parameters;
    for (int n = 0; n < kMaxEscapeSequence; ++n) {
        c = nextKey(cli);
        if (c < 0)
            return c;
        if (c >= 0x40 && c <= 0x7E) {
            if (parameters.empty())
                return arrowKey(c);
            return parameters == "3" && c == '~' ? KEY_DELETE_AT_CURSOR : 0;
        }
        if (c < 0x20 || c > 0x3F)
            return 0;  // no part of a sequence: dropped with it
        parameters += static_cast<char>(c);
    }
    return 0;
}

// Reads and edits one line until it is finished or the loop has to end.
LineResult readLine(cli_def* cli, LineEditor& editor)
{
    int position = 0;
    editor.redraw();
    for (;;) {
        if (!loopOK)
            return LINE_END_LOOP;
        int c = nextKey(cli);
        if (c < 0)
            return LINE_END_LOOP;
        if (c == KEY_ESCAPE) {
            c = escapeSequence(cli);
            if (c < 0)
                return LINE_END_LOOP;
        }

        switch (c) {
        case 0:
            break;
        case KEY_ENTER:
            writeText(cli, "\r\n");
            return LINE_DONE;
        case KEY_CTRL_C:
            bell(cli);
            break;
        case KEY_BACKSPACE:
        case KEY_DELETE:
            if (!editor.deleteBefore())
                bell(cli);
            break;
        case KEY_DELETE_AT_CURSOR:
            if (!editor.deleteAtCursor())
                bell(cli);
            break;
        case KEY_CTRL_W:
            editor.deleteWord();
            break;
        case KEY_CTRL_U:
            editor.clear();
            break;
        case KEY_CTRL_K:
            editor.killToEnd();
            break;
        case KEY_CTRL_L:
            editor.redraw();
            break;
        case KEY_CTRL_A:
            editor.home();
            break;
        case KEY_CTRL_E:
            editor.end();
            break;
        case KEY_CTRL_B:
            editor.left();
            break;
        case KEY_CTRL_F:
            editor.right();
            break;
        case KEY_CTRL_P:
            historyPrevious(cli, editor, position);
            break;
        case KEY_CTRL_N:
            historyNext(cli, editor, position);
            break;
        case KEY_TAB:
            if (editor.cursor() == editor.length())
                bell(cli);
            break;
        case KEY_CTRL_D:
            if (editor.length() == 0) {
                editor.set("quit");
                writeText(cli, "quit\r\n");
                return LINE_DONE;
            }
            break;
        case KEY_CTRL_Z:
            break;
        default:
            if (!editor.insert(static_cast<char>(c))) {
                bell(cli);
            } else if (c == '?' && editor.cursor() == editor.length()) {
                writeText(cli, "\r\n");
                return LINE_HELP;
            }
            break;
        }
    }
}

} // namespace

int cli_loop(cli_def* cli)
{
    loopOK = 1;
    for (std::string& entry : cli->history)
        entry.clear();
    if (!cli->banner.empty())
        cli_error(cli, "%s", cli->banner.c_str());
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);

    LineEditor editor(cli);
    std::string kept;
    while (loopOK) {
        editor.set(kept);
        kept.clear();
        LineResult result = readLine(cli, editor);
        if (result == LINE_END_LOOP)
            break;
        const std::string line = editor.text();
        if (strcasecmp(line.c_str(), "quit") == 0)
            break;
        if (!line.empty()) {
            if (line.back() != '?' && strcasecmp(line.c_str(), "history") != 0 &&
                cli_history_allowed(cli, line.c_str()))
                cli_add_history(cli, line.c_str());
            if (cli_run_command(cli, line.c_str()) == CLI_QUIT)
                break;
        }
        if (result == LINE_HELP)
            kept = line.substr(0, line.size() - 1);
    }

    for (std::string& entry : cli->history) {
        entry.clear();
        entry.shrink_to_fit();
    }
    return CLI_OK;
}

int cli_add_history(cli_def* cli, const char* line)
{
    const std::string entry(line, strnlen(line, static_cast<size_t>(kMaxLine)));
    for (std::string& slot : cli->history) {
        if (slot.empty()) {
            slot = entry;
            return CLI_OK;
        }
    }
    for (int i = 0; i < CLI_HISTORY_SIZE - 1; ++i)
        cli->history[static_cast<size_t>(i)].swap(cli->history[static_cast<size_t>(i) + 1]);
    cli->history[CLI_HISTORY_SIZE - 1] = entry;
    return CLI_OK;
}

// Erases the edited line on the screen (the cursor ends where the line
// began) and empties the buffer.
void cli_clear_line(cli_def* cli, char* buffer, int& length, int& cursor)
{
    writeRepeated(cli, ' ', length - cursor);
    writeRepeated(cli, '\b', length);
    writeRepeated(cli, ' ', length);
    writeRepeated(cli, '\b', length);
    buffer[0] = '\0';
    length = 0;
    cursor = 0;
}

int cli_get_completions(const char*, char**, int)
{
    return 0;
}
