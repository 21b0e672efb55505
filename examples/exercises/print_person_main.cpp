// Exercise 3 of the README: runs print_person (print_person.cpp) on boy.
#include "finish_output.h"
#include "person.h"
#include "print_person.h"

int main()
{
    const person boy = {20, "John"};
    print_person(&boy);

    return finish_output("print_person");
}
