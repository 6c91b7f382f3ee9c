/* The start-up yardstick: the least a C program can do to write one line. */
#include <unistd.h>

int main(void) {
    static const char line[] = "Zadej pocetni priklad:\n";
    return write(STDOUT_FILENO, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
