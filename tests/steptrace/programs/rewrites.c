#include <string.h>

/* Writes that leave bytes as they were: a copy over a text that shares its first letter and its
   terminator's place, a number set to the value it holds, and a buffer cleared that is clear. */
int main(void)
{
    char name[10] = "John";
    int same = 7;
    strcpy(name, "Jane");
    same = 7;
    memset(name, 0, 4);
    memset(name, 0, sizeof name);
    return same - 7;
}
