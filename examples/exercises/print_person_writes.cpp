// An exercise of the README: print_person tries to change the record it may only
// read. It does not compile.
#include "person.h"

#include <cstdio>

void print_person(const person* p)
{
    p->no = 1;
    std::printf("no=%d, name=%s\n", p->no, p->name);
}
