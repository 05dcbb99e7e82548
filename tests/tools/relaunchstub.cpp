// Stands in for the main program in the restart tool's tests: notes how it was started in the
// file "relaunched.txt" of its current directory, one line each for its path and that directory.
#include <filesystem>
#include <fstream>

int main(int, char* argv[]) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::ofstream note(here / "relaunched.txt");
    note << argv[0] << '\n' << here.string() << '\n';
    return note ? 0 : 1;
}
