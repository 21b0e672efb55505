#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    int* numbers = calloc(2, sizeof *numbers);
    numbers[1] = 5;
    numbers = realloc(numbers, 1000 * sizeof *numbers);
    numbers[999] = 7;
    printf("%d %d\n", numbers[1], numbers[999]);
    free(numbers);
    return 0;
}
