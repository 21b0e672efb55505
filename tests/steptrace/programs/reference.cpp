#include <cstdio>

void add_one(int& counted)
{
    counted = counted + 1;
}

int main()
{
    int total = 41;
    add_one(total);
    std::printf("%d\n", total);
}
