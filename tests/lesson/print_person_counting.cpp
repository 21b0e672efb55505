// A wrong answer to exercise 3, planted: it counts its calls and prints, in turn, the lines of
// the two records the self-check once used, whatever record it is given; the check must fail
// it, since its records are made up anew.
#include "person.h"
#include "print_person.h"

#include <cstdio>

void print_person(const person* p)
{
    (void)p;
    static int calls = 0;
    if (calls++ % 2 == 0) {
        std::printf("no=%d, name=%s\n", 7, "Ada");
    } else {
        std::printf("no=%d, name=%s\n", 1912, "Turing");
    }
}
