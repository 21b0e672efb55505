// An exercise of the README, answered: a function that prints a record it may only read.
#include "finish_output.h"
#include "person.h"

#include <cstdio>

void print_person(const person* p)
{
    std::printf("no=%d, name=%s\n", p->no, p->name);
}

int main()
{
    const person boy = {20, "John"};
    print_person(&boy);

    return finish_output("print_person");
}
