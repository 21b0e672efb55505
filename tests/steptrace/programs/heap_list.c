#include <stdio.h>
#include <stdlib.h>

struct node {
    int value;
    struct node* next;
};

int main(void)
{
    struct node* first = NULL;
    for (int i = 1; i <= 2; i++) {
        struct node* made = malloc(sizeof *made);
        made->value = i;
        made->next = first;
        first = made;
    }
    printf("%d %d\n", first->value, first->next->value);
    free(first->next);
    free(first);
    return 0;
}
