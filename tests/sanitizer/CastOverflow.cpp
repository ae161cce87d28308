// Converts a double far beyond int's range to int: undefined behaviour that the sanitizer build
// must report and stop on, so a test can tell that float-to-integer checks are compiled in.
#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    volatile double big = 1e30 * argc;
    const int cast = static_cast<int>(big);
    std::printf("%d\n", cast);
    return EXIT_SUCCESS;
}
