// Exercise 3 of the README: write print_person. Check it with
//   cmake --build build --target check_exercise_3
// which runs it on records of its own (check_print_person.cpp); print_person_main.cpp runs it on
// boy. The answer is in answers/print_person.cpp; try it yourself first.
#include "print_person.h"
#include "person.h"

#include <cstdio>

void print_person(const person* p)
{
    // Write this function: print the record line of the record that p points at, as
    // person_demo prints it, such as "no=20, name=John" and a newline. p is the record's
    // address, so reach its fields with ->.
    (void)p; // keeps the compiler quiet about an unused p until you use it; remove it then
}
