#include <stdio.h>

int main(void)
{
    int number = 0;
    if (scanf("%d", &number) != 1) {
        printf("no number\n");
        return 1;
    }
    printf("twice %d is %d\n", number, 2 * number);
    return 0;
}
