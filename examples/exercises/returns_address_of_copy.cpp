// An exercise of the README: the by-value program, but returning the address of its copy. What
// it then does is undefined.
#include "person.h"

#include <cstdio>
#include <cstring>

person* update_person_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "tilvane");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    person* copy = &p; // the address of the copy, which ends with this call
    return copy;
}

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    person* result = update_person_by_value(boy);
    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::fflush(stdout); // what is printed so far goes out now, even if the next line crashes
    std::printf("no=%d, name=%s\n", result->no, result->name);
}
