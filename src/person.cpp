#include "person.h"

#include <cstdio>
#include <cstring>

person* update_person(person* p)
{
    // Both fields change before anything is printed, so the line below shows the new values.
    p->no = 10;
    std::strcpy(p->name, "tilvane"); // 8 bytes with the terminator: fits the 10-byte field
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p->no, p->name);
    return p;
}
