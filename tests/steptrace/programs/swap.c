#include <stdio.h>

static void swap(int* a, int* b)
{
    int kept = *a;
    *a = *b;
    *b = kept;
}

int main(void)
{
    int x = 1;
    int y = 2;
    swap(&x, &y);
    printf("x=%d y=%d\n", x, y);
    return 0;
}
