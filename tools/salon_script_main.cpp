/*
 * Runs a script from the command line on the standard streams.
 */
#include <iostream>

#include "tools/runner/script_runner.h"

int main(int argc, char** argv) {
    return salon_script::runMain(argc, argv, std::cin, std::cout, std::cerr);
}
