// An exercise of the README, a second mistake: a field read with . through a pointer. It does not
// compile.
#include "person.h"

person* update_person(person* p)
{
    p.no = 10;
    return p;
}
