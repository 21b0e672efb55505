// An exercise of the README: the by-value program, but returning the address of its copy. It
// compiles with a warning, and what it then does is undefined.
#include "person.h"

#include <cstdio>
#include <cstring>

person* update_person_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "tilvane");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return &p; // the address of the copy, which ends with this call
}

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    person* result = update_person_by_value(boy);
    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", result->no, result->name);
}
