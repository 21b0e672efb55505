// A wrong answer to exercise 3, planted: it prints at most six characters of the name, which
// passes records whose names are short; the check must fail it, since one of its names fills
// the field.
#include "person.h"
#include "print_person.h"

#include <cstdio>

void print_person(const person* p)
{
    std::printf("no=%d, name=%.6s\n", p->no, p->name);
}
