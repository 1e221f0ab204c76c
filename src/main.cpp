#include <cstdio>

int main() {
    std::fputs("reversi: the terminal is not built yet\n", stderr);
    return 1;
}
