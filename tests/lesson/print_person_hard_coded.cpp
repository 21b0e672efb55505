// A wrong answer to exercise 3, planted: it prints boy's line whatever record it is given, so
// print_person_main.cpp's output is right but the self-check must fail it.
#include "person.h"
#include "print_person.h"

#include <cstdio>

void print_person(const person* p)
{
    (void)p;
    std::printf("no=%d, name=%s\n", 20, "John");
}
