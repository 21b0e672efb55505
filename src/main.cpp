#include "person.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    person boy = {20, "John"};
    person* result = nullptr;

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    result = update_person(&boy);
    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", result->no, result->name);

    // Output that never arrived (closed stdout, full disk) must not end as success. errno tells
    // the reason only if the flush itself failed; an earlier failed write leaves just ferror.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flush_error = errno;
    if (!flushed || std::ferror(stdout)) {
        std::fprintf(stderr, "person_demo: cannot write standard output: %s\n",
                     !flushed && flush_error != 0 ? std::strerror(flush_error) : "write error");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
