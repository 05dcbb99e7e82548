// Stands in for a program of the suite in launcher tests: writes "<own name>.started" beside
// itself with its current directory and its arguments, one a line, and ends.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const std::string self = argv[0];
    std::string out = self + ".started";
    FILE* file = std::fopen((out + ".part").c_str(), "w");
    if (!file)
        return 1;
    char cwd[4096];
    std::fprintf(file, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return std::rename((out + ".part").c_str(), out.c_str()) == 0 ? 0 : 1;
}
