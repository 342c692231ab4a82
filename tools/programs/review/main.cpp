// zelkor-review: reviews the games of a PGN file with the Master engine and
// writes them annotated to standard output.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/ProgramPath.h"
#include "tools/programs/review/ReviewCommand.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    bool help = false;
    std::optional<zelkor::TReviewCommand> command = zelkor::ParseReviewArguments(args, why, help);
    if (help) {
        std::cout << zelkor::ReviewUsage();
        return 0;
    }
    if (!command) {
        std::cerr << "zelkor-review: " << why << "\n" << zelkor::ReviewUsage();
        return 2;
    }
    command->LiveProgress = zelkor::StandardErrorIsTerminal();
    // The openings' names: those given, else beside the program, else the installed content's.
    zelkor::TOpeningTable openings;
    {
        std::vector<std::string> folders;
        if (!command->OpeningsFolder.empty()) {
            folders.push_back(command->OpeningsFolder);
        } else {
            const std::string dir = zelkor::ProgramDirectory();
            const std::filesystem::path own(std::u8string(dir.begin(), dir.end()));
            auto utf8 = [](const std::filesystem::path& p) {
                const std::u8string u = p.u8string();
                return std::string(u.begin(), u.end());
            };
            folders.push_back(utf8(own / "openings"));
#ifdef ZELKOR_INSTALLED_CONTENT
            folders.push_back(utf8((own / ZELKOR_INSTALLED_CONTENT / "openings").lexically_normal()));
#endif
        }
        std::string problem;
        for (const std::string& folder : folders) {
            std::error_code ec;
            if (command->OpeningsFolder.empty() &&
                !std::filesystem::exists(std::filesystem::path(std::u8string(folder.begin(), folder.end())), ec))
                continue;
            if (zelkor::LoadOpeningTable(folder, openings, problem)) {
                command->Openings = &openings;
                break;
            }
        }
        if (!command->Openings)
            std::cerr << "zelkor-review: the games go without their openings' names: "
                      << (problem.empty() ? "no folder openings beside the program" : problem) << "\n";
    }
    if (command->File == "-") return zelkor::RunReview(*command, std::cin, std::cout, std::cerr);
    std::ifstream file(command->File, std::ios::binary);
    if (!file) {
        std::cerr << "zelkor-review: cannot open " << command->File << "\n";
        return 2;
    }
    return zelkor::RunReview(*command, file, std::cout, std::cerr);
}
