// azar.cpp -- prints the first N numbers of the C library's rand() as the unseeded game draws them
#include <cstdio>
#include <cstdlib>

// The journeys predict the waves from these: the game never seeds the generator.
int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: azar N\n");
        return 2;
    }
    for (long i = atol(argv[1]); i > 0; --i)
        printf("%d\n", rand());
    return 0;
}
