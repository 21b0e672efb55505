// Runs a program with its standard output on a pipe whose reading end is already closed, as in
// "program | true" once true has ended, and prints how it ended: "signal N" or "status N". Its
// standard error is this one's.
//   run_into_closed_pipe default|ignore PROGRAM [ARGS...]
// default starts the program with SIGPIPE's default action, ignore with SIGPIPE ignored.
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "default") != 0 && std::strcmp(argv[1], "ignore") != 0)) {
        std::fprintf(stderr, "usage: run_into_closed_pipe default|ignore PROGRAM [ARGS...]\n");
        return 2;
    }
    int ends[2];
    if (pipe(ends) != 0) {
        std::perror("pipe");
        return 2;
    }
    close(ends[0]);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        signal(SIGPIPE, std::strcmp(argv[1], "ignore") == 0 ? SIG_IGN : SIG_DFL);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[1]);
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return 2;
    }
    if (WIFSIGNALED(status)) {
        std::printf("signal %d\n", WTERMSIG(status));
    } else {
        std::printf("status %d\n", WEXITSTATUS(status));
    }
    return 0;
}
