#include <stdio.h>

static int square(int n)
{
    return n * n;
}

int main(void)
{
    int values[8];
    int total = 0;
    for (int round = 0; round < 20; round++) {
        for (int i = 0; i < 8; i++) {
            values[i] = square(i + round);
            total += values[i] % 7;
        }
    }
    printf("%d\n", total);
    return 0;
}
