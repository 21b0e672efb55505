// An exercise of the README, answered: a function that prints a record it may only read.
#include "print_person.h"
#include "person.h"

#include <cstdio>

void print_person(const person* p)
{
    std::printf("no=%d, name=%s\n", p->no, p->name);
}
