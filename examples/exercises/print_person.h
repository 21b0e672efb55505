#ifndef PRINT_PERSON_H
#define PRINT_PERSON_H

#include "person.h"

// Exercise 3 of the README: prints the record line of the record at p, as person_demo prints
// it, such as "no=20, name=John" and a newline. The record is only read.
void print_person(const person* p);

#endif
