// Exercise 3's self-check: runs print_person on records other than boy, so that only a function
// that reads the record it is given prints what check_print_person_output.txt holds.
#include "finish_output.h"
#include "person.h"
#include "print_person.h"

int main()
{
    const person first = {7, "Ada"};
    const person second = {1912, "Turing"};
    print_person(&first);
    print_person(&second);

    return finish_output("check_print_person");
}
