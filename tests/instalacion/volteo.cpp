// volteo.cpp -- a test's other user: swaps two names in one folder again and again, as fast as it can, until it is ended
// Usage: kiro_volteo A B. Each swap is one renameat2(RENAME_EXCHANGE), so at every moment each
// name holds one of the two, as when someone flips a folder for a link in a tight loop.
#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kiro_volteo A B\n");
        return 2;
    }
    for (;;) {
        if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) < 0) {
            fprintf(stderr, "kiro_volteo: cannot swap %s and %s: %s\n", argv[1], argv[2], strerror(errno));
            return 1;
        }
    }
}
