// Exercise 3 of the README: runs print_person (print_person.cpp) on boy.
#include "person.h"
#include "print_person.h"

#include <cstdio>

int main()
{
    const person boy = {20, "John"};
    print_person(&boy);

    // The exit status says whether the line arrived, as the lesson's programs do (without their
    // message, so that the README's one-line compile needs no third file).
    return std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : 0;
}
