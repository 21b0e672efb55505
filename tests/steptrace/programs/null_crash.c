#include <stdio.h>

int main(void)
{
    int* nowhere = NULL;
    printf("before\n");
    *nowhere = 5;
    printf("after\n");
    return 0;
}
