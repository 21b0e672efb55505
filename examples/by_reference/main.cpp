#include "finish_output.h"
#include "person.h"

#include <cstdio>
#include <cstring>

// p is another name for the caller's record, not a copy: the compiler passes its address, as
// update_person's pointer does, but the call needs no & and the body no ->. Returning p hands
// back the caller's record itself.
person& update_person_by_reference(person& p)
{
    p.no = 10;
    std::strcpy(p.name, "tilvane"); // 8 bytes with the terminator: fits the 10-byte field
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    // No & here: the parameter's type, person&, makes p refer to boy itself.
    person& result = update_person_by_reference(boy);
    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    // result is boy under another name, so it shows boy's changed fields.
    std::printf("no=%d, name=%s\n", result.no, result.name);

    return finish_output("by_reference_demo");
}
