#include <stdio.h>

union word {
    unsigned int number;
    unsigned char bytes[4];
};

int calls = 0;
static const char* greeting = "hi";
int grid[2][2] = {{1, 2}, {3, 4}};

static int counted(void)
{
    static int seen = 0;
    seen++;
    calls++;
    return seen;
}

int main(void)
{
    union word w;
    w.number = 0x01020304;
    int xy[2] = {7, 8};
    counted();
    counted();
    printf("%s %d %d %d\n", greeting, calls, xy[1], grid[1][0] + w.bytes[0]);
    return 0;
}
