// zelkor-review: reviews the games of a PGN file with the Master engine and
// writes them annotated to standard output.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "tools/programs/review/ReviewCommand.h"

// Exits with 2 on bad arguments or a file that cannot be opened, 0 after --help, else with
// RunReview's status.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    bool help = false;
    std::optional<zelkor::TReviewCommand> command = zelkor::ParseReviewArguments(args, why, help);
    // Checked before `command` because --help comes back with a command as well.
    if (help) {
        std::cout << zelkor::ReviewUsage();
        return 0;
    }
    if (!command) {
        std::cerr << "zelkor-review: " << why << "\n" << zelkor::ReviewUsage();
        return 2;
    }
    // The progress line is rewritten in place only when standard error is a terminal.
    command->LiveProgress = zelkor::StandardErrorIsTerminal();
    // The openings' names: those given, else the game's own.
    zelkor::TOpeningTable openings;
    {
        std::string problem;
#ifdef ZELKOR_INSTALLED_CONTENT
        // A build may name its installed content folder; otherwise the empty name is passed to the
        // loader of the shipped table.
        const char* installed = ZELKOR_INSTALLED_CONTENT;
#else
        const char* installed = "";
#endif
        const bool read = command->OpeningsFolder.empty()
                              ? zelkor::LoadShippedOpeningTable(installed, openings, problem)
                              : zelkor::LoadOpeningTable(command->OpeningsFolder, openings, problem);
        // `openings` lives until main returns, so the pointer stays valid through RunReview;
        // failing to read the names is only a warning.
        if (read)
            command->Openings = &openings;
        else
            std::cerr << "zelkor-review: the games go without their openings' names: " << problem << "\n";
    }
    if (command->File == "-") return zelkor::RunReview(*command, std::cin, std::cout, std::cerr);
    std::ifstream file(command->File, std::ios::binary);
    if (!file) {
        std::cerr << "zelkor-review: cannot open " << command->File << "\n";
        return 2;
    }
    return zelkor::RunReview(*command, file, std::cout, std::cerr);
}
