// The web build's number texts against the native build's: prints each line that differs from
// the file the native suite checks (tests/fixtures/number_texts.txt) and exits 1 on any difference.
// Run by scripts/web --test under node, which reads the file straight from the source tree.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/NumberTexts.h"

namespace {
std::vector<std::string> Lines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: number_texts_check FILE (the native build's number texts)\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "number_texts_check: cannot read " << argv[1] << '\n';
        return 2;
    }
    engine::Log::SetEcho(false);
    std::istringstream report(NumberTextReport());
    const std::vector<std::string> native = Lines(file), web = Lines(report);
    int differences = 0;
    for (std::size_t i = 0; i < std::max(native.size(), web.size()); ++i) {
        const std::string n = i < native.size() ? native[i] : "(none)", w = i < web.size() ? web[i] : "(none)";
        if (n == w) continue;
        ++differences;
        std::cout << "line " << i + 1 << ":\n  native: " << n << "\n  web:    " << w << '\n';
    }
    if (differences > 0) {
        std::cout << "number texts: " << differences << " of " << native.size()
                  << " lines differ between the web and the native build\n";
        return 1;
    }
    std::cout << "number texts: all " << native.size() << " lines of the web build match the native build's\n";
    return 0;
}
