#include "finish_output.h"
#include "person.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// The two fields arrive differently. An array is handed over as the address of its first
// element, so name points into the caller's record and the strcpy rewrites the caller's name;
// no is a copy in this function's own frame, so setting it leaves the caller's no as it was.
void update_fields(std::int32_t no, char* name)
{
    no = 10;
    // 8 bytes with the terminator: fits the 10-byte field that name points into. The analyser
    // sees only a char* of unknown size here, which is the lesson's point, so it may not judge.
    std::strcpy(name, "tilvane"); // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", no, name);
}

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    // boy.no is copied; boy.name travels as the address of boy's own characters.
    update_fields(boy.no, boy.name);
    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    return finish_output("by_fields_demo");
}
