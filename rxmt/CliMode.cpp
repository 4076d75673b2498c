#include "CliMode.h"

#include "commands/CommandText.h"

bool cliMode(int argc, char** argv)
{
    if (argc == 2 && acceptedWord(argv[1], "-list"))
        return false;
    int tally = 0;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (acceptedWord(word, "-ip") || acceptedWord(word, "-pw") || acceptedWord(word, "-timeout"))
            tally += 2;
    }
    // A lone address: four integers separated by dots, as a "%d.%d.%d.%d"
    // scan reads them (signs, large parts and trailing text pass).
    unsigned int parts[4];
    if (tally == 0 && argc == 2 && readDottedQuad(argv[1], parts))
        tally = 1;
    return tally + 1 == argc;
}
