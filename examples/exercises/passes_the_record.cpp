// An exercise of the README, a first mistake: the record itself where its address belongs. It does
// not compile.
#include "person.h"

int main()
{
    person boy = {20, "John"};
    update_person(boy);
}
