// kestrel-admin: Kestrel's command-line companion for headless work (see admin::UsageText).
#include <iostream>
#include <string>
#include <vector>

#include "admin/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return admin::Main(args, std::cout, std::cerr);
}
