// kpl_turns FILE CALL: runs one call of the procedures in FILE and prints its integer result. The instruction counts
// of scripts/bench come from it, run under callgrind at two sizes, so that start-up cancels out.
#include <fstream>
#include <iostream>
#include <sstream>

#include <kov/kpl.h>

#include "support/session.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kpl_turns FILE CALL\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    std::stringstream procedures;
    procedures << file.rdbuf();
    if (!file) {
        std::cerr << "kpl_turns: cannot read " << argv[1] << '\n';
        return 2;
    }
    const kov::test::Session session;
    if (sm_d_kplpublic(procedures.str().c_str(), 0, "turns") != 0) return 1;
    std::cout << sm_kplcall(argv[2]) << '\n';
    return 0;
}
