// Shell engine: output filters named after "|" on a command line
// (include, exclude, grep, egrep, begin, between, count) and the pass of a
// filtered command's captured output through them.
#include "shell/cli.h"

#include "shell/OutputCapture.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <new>
#include <regex.h>

namespace {

// Filter state for include, exclude, grep and egrep. When regex is false the line is searched for
// text as a plain substring; when it is true, compiled is used. invert is set by exclude or by -v
// and turns a match into a drop.
struct MatchData
{
    bool regex = false;
    bool invert = false;
    std::string text;   // include / exclude
    regex_t compiled;   // grep / egrep
};

// State for begin and between. inside carries over from one line to the next, so whether a line is
// kept depends on the lines before it. For begin, from is the only pattern and to is left empty.
struct RangeData
{
    bool between = false;
    bool inside = false;
    std::string from;
    std::string to;
};

// Number of non-blank lines seen, printed when the output ends.
struct CountData
{
    int count = 0;
};

// regfree runs only when regex is set. regex becomes true only after regcomp succeeds, so compiled
// is never freed unless it was compiled.
void releaseMatch(void* data)
{
    MatchData* match = static_cast<MatchData*>(data);
    if (match->regex)
        regfree(&match->compiled);
    delete match;
}

void releaseRange(void* data)
{
    delete static_cast<RangeData*>(data);
}

void releaseCount(void* data)
{
    delete static_cast<CountData*>(data);
}

// The filter word abbreviates the name (compared with case).
bool abbreviates(const char* word, const char* name)
{
    // For example "inc" abbreviates "include", but "includes" (longer than the name) and ""
    // (empty) do not.
    const size_t len = std::strlen(word);
    return len > 0 && len <= std::strlen(name) && std::strncmp(word, name, len) == 0;
}

bool isGrepOption(const char* word)
{
    // True for "-v", "-i", "-e" and any mix of them such as "-vi". False for "-" alone and for a
    // word with any other letter, such as "-x".
    return word[0] == '-' && word[1] != '\0' && std::strspn(word + 1, "vie") == std::strlen(word + 1);
}

void filterHelp(cli_def* cli, int argc, char** argv)
{
    // One word means the filter word itself carried the '?', so every filter is listed.
    if (argc == 1) {
        cli_error(cli, "  %-20s %s", "begin", "Begin with lines that match");
        cli_error(cli, "  %-20s %s", "between", "Between lines that match");
        cli_error(cli, "  %-20s %s", "count", "Count of lines");
        cli_error(cli, "  %-20s %s", "exclude", "Exclude lines that match");
        cli_error(cli, "  %-20s %s", "include", "Include lines that match");
        cli_error(cli, "  %-20s %s", "grep", "Include lines that match regex (options: -v, -i, -e)");
        cli_error(cli, "  %-20s %s", "egrep", "Include lines that match extended regex");
        return;
    }
    // count takes no argument, so it offers only <cr>. The others offer WORD, and also <cr> once a
    // word follows the filter word. For example "include foo ?" has argc 3, so both are shown.
    const bool isCount = argv[0][0] == 'c';
    if (!isCount)
        cli_error(cli, "  WORD");
    if (argc > 2 || isCount)
        cli_error(cli, "  <cr>");
}

// One segment (filter word first): help, ambiguity, name, then the
// filter's own set-up. 1 set up, 0 help printed, -1 error printed.
int setupSegment(cli_def* cli, int argc, char** argv, cli_filter* filt)
{
    if (argc < 1) {
        cli_error(cli, "Missing filter");
        return -1;
    }
    // Help is asked for when the last word ends in '?', whatever words come before it.
    const char* last = argv[argc - 1];
    const size_t lastLen = std::strlen(last);
    if (lastLen > 0 && last[lastLen - 1] == '?') {
        filterHelp(cli, argc, argv);
        return 0;
    }
    const char* word = argv[0];
    const size_t len = std::strlen(word);
    // "b" and "be" abbreviate both begin and between, and "e" abbreviates both egrep and exclude,
    // so these are refused before the name tests below. "ex" and "eg" pass and are told apart
    // there.
    if (word[0] == 'b' && len < 3) {
        cli_error(cli, "Ambiguous filter \"%s\" (begin, between)", word);
        return -1;
    }
    if (word[0] == 'e' && len < 2) {
        cli_error(cli, "Ambiguous filter \"%s\" (egrep, exclude)", word);
        return -1;
    }
    int rc;
    if (abbreviates(word, "include") || abbreviates(word, "exclude") || abbreviates(word, "grep") ||
        abbreviates(word, "egrep")) {
        rc = cli_match_filter_init(cli, argc, argv, filt);
    } else if (abbreviates(word, "begin") || abbreviates(word, "between")) {
        rc = cli_range_filter_init(cli, argc, argv, filt);
    } else if (abbreviates(word, "count")) {
        rc = cli_count_filter_init(cli, argc, argv, filt);
    } else {
        cli_error(cli, "Invalid filter \"%s\"", word);
        return -1;
    }
    // The init functions return 0 on success, which maps to 1 here; any other result maps to -1
    // (an error was printed or no memory).
    return rc == 0 ? 1 : -1;
}

// One line of captured output: through every filter in order; written as
// it was printed when none drops it.
void passLine(cli_def* cli, const char* raw, size_t len)
{
    // One trailing "\n" and then one "\r" are cut off, so filters see the bare text. For example
    // "ab\r\n" (len 4) gives "ab". The raw bytes, line ending included, are what get written.
    size_t textLen = len;
    if (textLen > 0 && raw[textLen - 1] == '\n')
        --textLen;
    if (textLen > 0 && raw[textLen - 1] == '\r')
        --textLen;
    const std::string text(raw, textLen);
    // The first filter that returns nonzero drops the line, and the filters after it are not
    // called. So count after include counts only the included lines, and a range filter's state
    // moves only on lines that earlier filters kept.
    for (const cli_filter& filt : cli->filters) {
        if (filt.filter(cli, text.c_str(), filt.data) != 0)
            return;
    }
    cli_write(cli, raw, len);
}

} // namespace

// Words are joined with single blanks. Zero words give an empty string.
std::string join_words(int argc, char** argv)
{
    std::string joined;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            joined += ' ';
        joined += argv[i];
    }
    return joined;
}

// Each entry of filters is the index of a "|" word. Segment i runs from the word after it up to
// the next "|", or to num_words for the last one. For example, words "show x | inc a | count" with
// filters {2,5} and num_words 7 give "inc a" (3..5) and "count" (6..7). Any earlier filters are
// released unflushed. On failure none are left and setupSegment's 0 or -1 is returned.
int cli_setup_filters(cli_def* cli, int num_words, char** words, const int* filters, int num_filters)
{
    cli_release_filters(cli, false);
    for (int i = 0; i < num_filters; ++i) {
        const int first = filters[i] + 1;
        const int end = i + 1 < num_filters ? filters[i + 1] : num_words;
        cli_filter filt;
        const int rc = setupSegment(cli, end - first, words + first, &filt);
        if (rc != 1) {
            cli_release_filters(cli, false);
            return rc;
        }
        cli->filters.push_back(filt);
    }
    return 1;
}

void cli_filter_output(cli_def* cli, OutputCapture& capture)
{
    // pending holds a line that is not finished yet. A line split across two reads is joined
    // before it is passed on.
    std::string pending;
    char chunk[4096];
    size_t n;
    while ((n = capture.read(chunk, sizeof chunk)) > 0) {
        pending.append(chunk, n);
        size_t start = 0;
        size_t nl;
        while ((nl = pending.find('\n', start)) != std::string::npos) {
            passLine(cli, pending.data() + start, nl + 1 - start);
            start = nl + 1;
        }
        // The passed lines are removed, so pending starts with the unfinished line.
        pending.erase(0, start);
    }
    // Output that does not end in a newline still reaches the filters as a last line, and is
    // written without a newline.
    if (!pending.empty())
        passLine(cli, pending.data(), pending.size());
}

// With flush, each filter first gets a null line, which is how count prints its total; the match
// and range filters ignore it. Filters are flushed and released in order.
void cli_release_filters(cli_def* cli, bool flush)
{
    for (const cli_filter& filt : cli->filters) {
        if (flush)
            filt.filter(cli, nullptr, filt.data);
        filt.release(filt.data);
    }
    cli->filters.clear();
}

// include P / exclude P: P is the argument words joined; grep and egrep take
// option words (-v invert, -i ignore case, -e end of options) before a
// POSIX basic or extended regular expression.
int cli_match_filter_init(cli_def* cli, int argc, char** argv, cli_filter* filt)
{
    // argc includes the filter word, so at least one pattern word is needed.
    if (argc < 2) {
        cli_error(cli, "Match filter requires an argument");
        return -1;
    }
    MatchData* data = new (std::nothrow) MatchData();
    if (!data)
        return -1;
    const char* word = argv[0];
    if (abbreviates(word, "include") || abbreviates(word, "exclude")) {
        // include and exclude differ in their first letter, so 'e' means exclude.
        data->invert = word[0] == 'e';
        data->text = join_words(argc - 1, argv + 1);
    } else {
        const bool extended = word[0] == 'e';
        bool icase = false;
        int i = 1;
        // An option word needs a word after it; otherwise it is the pattern.
        while (i < argc - 1 && isGrepOption(argv[i])) {
            const char* opt = argv[i++];
            bool lastOption = false;
            for (const char* p = opt + 1; *p; ++p) {
                if (*p == 'v')
                    data->invert = true;
                else if (*p == 'i')
                    icase = true;
                else
                    lastOption = true;
            }
            if (lastOption)
                break;
        }
        // The words left, joined with blanks, form one pattern, so "grep a b" matches "a b".
        const std::string pattern = join_words(argc - i, argv + i);
        // REG_NOSUB is enough because only match or no match is needed; regexec is called with no
        // match array.
        const int flags = REG_NOSUB | (extended ? REG_EXTENDED : 0) | (icase ? REG_ICASE : 0);
        if (regcomp(&data->compiled, pattern.c_str(), flags) != 0) {
            delete data;
            cli_error(cli, "Invalid pattern \"%s\"", pattern.c_str());
            return -1;
        }
        data->regex = true;
    }
    filt->filter = cli_match_filter;
    filt->release = releaseMatch;
    filt->data = data;
    return 0;
}

int cli_match_filter(cli_def*, const char* line, void* data)
{
    // A null line is the flush after the output ended; there is nothing to print.
    if (!line)
        return 0;
    const MatchData* match = static_cast<const MatchData*>(data);
    const bool found = match->regex ? regexec(&match->compiled, line, 0, nullptr, 0) == 0
                                    : std::strstr(line, match->text.c_str()) != nullptr;
    // found != invert keeps a found line for include and grep, and keeps a line not found for
    // exclude and -v. 0 keeps the line, -1 drops it.
    return found != match->invert ? 0 : -1;
}

// begin P: from the first line containing P on. between S E: from a line
// containing S through the next line (after it) containing E, repeatedly.
int cli_range_filter_init(cli_def* cli, int argc, char** argv, cli_filter* filt)
{
    // setupSegment has already refused "b" and "be", so every word here starts "beg" or "bet".
    const bool between = std::strncmp(argv[0], "bet", 3) == 0;
    if (between && argc < 3) {
        cli_error(cli, "Between filter requires 2 arguments");
        return -1;
    }
    if (!between && argc < 2) {
        cli_error(cli, "Begin filter requires an argument");
        return -1;
    }
    RangeData* data = new (std::nothrow) RangeData();
    if (!data)
        return -1;
    data->between = between;
    if (between) {
        // Only the first word is the start pattern, so it cannot contain a blank. The end pattern
        // is all the words after it.
        data->from = argv[1];
        data->to = join_words(argc - 2, argv + 2);
    } else {
        data->from = join_words(argc - 1, argv + 1);
    }
    filt->filter = cli_range_filter;
    filt->release = releaseRange;
    filt->data = data;
    return 0;
}

int cli_range_filter(cli_def*, const char* line, void* data)
{
    if (!line)
        return 0;
    RangeData* range = static_cast<RangeData*>(data);
    // Lines are dropped until one contains from; that line is kept. begin never resets inside, so
    // every later line is kept too.
    if (!range->inside) {
        if (std::strstr(line, range->from.c_str()) == nullptr)
            return -1;
        range->inside = true;
        return 0;
    }
    // The line that contains to is kept, and then from must match again. The search for to starts
    // on the line after the start line, because the start line already returned above.
    if (range->between && std::strstr(line, range->to.c_str()) != nullptr)
        range->inside = false;
    return 0;
}

int cli_count_filter_init(cli_def* cli, int argc, char**, cli_filter* filt)
{
    // argc includes the word "count", so any further word is an argument.
    if (argc > 1) {
        cli_error(cli, "Count filter does not take arguments");
        return -1;
    }
    CountData* data = new (std::nothrow) CountData();
    if (!data)
        return -1;
    filt->filter = cli_count_filter;
    filt->release = releaseCount;
    filt->data = data;
    return 0;
}

// Drops every line, counting those with more than white space; prints the
// count when the output has ended.
int cli_count_filter(cli_def* cli, const char* line, void* data)
{
    CountData* counter = static_cast<CountData*>(data);
    if (!line) {
        cli_error(cli, "%d", counter->count);
        return 0;
    }
    // A line counts once if it holds any non-space character. The count stops at INT_MAX instead
    // of overflowing.
    for (const char* p = line; *p; ++p) {
        if (!std::isspace(static_cast<unsigned char>(*p))) {
            if (counter->count < INT_MAX)
                ++counter->count;
            break;
        }
    }
    // Every line is dropped, so the count is the only output.
    return -1;
}
